// The GUID commands: new and form.
#include "cli/Clipboard.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/GuidForms.h"
#include "cli/GuidInput.h"
#include "cli/Output.h"
#include "guid/GuidFacts.h"
#include "guid/GuidReader.h"
#include "guid/Guidformat.h"

#include "platform/uuid/GuidMaker.h"

#include <cctype>
#include <cstring>

namespace tbcli {

namespace {

long long CountOption(const ParsedArgs& parsed)
{
    const auto text = parsed.Value("count");
    if (!text)
        return 1;
    std::size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(*text, &used);
    } catch (...) {
        used = 0;
    }
    if (used != text->size() || n < 1 || (*text)[0] == '+' || (*text)[0] == ' ')
        throw UsageError{"COUNT must be a whole number of 1 or more, not " + Quoted(*text)};
    return n;
}

// Output is gathered in large blocks: a million GUIDs should cost little more
// than making them. When the output is to be kept (for the clipboard), it is
// only kept, and written once the clipboard has it.
class BlockWriter {
public:
    explicit BlockWriter(bool keep) : FKeep(keep) { FBlock.reserve(kBlock + 512); }
    void Add(const char* text, std::size_t size)
    {
        FBlock.append(text, size);
        if (FBlock.size() >= kBlock)
            Flush();
    }
    void Flush()
    {
        if (FKeep)
            FKept += FBlock;
        else
            WriteOut(FBlock);
        FBlock.clear();
    }
    const std::string& Kept() const { return FKept; }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    bool FKeep;
    std::string FBlock, FKept;
};

// The namespaces RFC 9562 names for name-based GUIDs.
const struct {
    const char* name;
    const char* guid;
} kNamespaces[] = {
    {"dns", "6ba7b810-9dad-11d1-80b4-00c04fd430c8"},
    {"url", "6ba7b811-9dad-11d1-80b4-00c04fd430c8"},
    {"oid", "6ba7b812-9dad-11d1-80b4-00c04fd430c8"},
    {"x500", "6ba7b814-9dad-11d1-80b4-00c04fd430c8"},
};

void BytesOfPlain(const std::string& plain, tb::GuidBytes out)
{
    const std::string hex = GuidToHex(plain);
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
}

// --namespace: one of the named namespaces, or any GUID.
void NamespaceOption(const ParsedArgs& parsed, tb::GuidBytes out)
{
    const std::string text = *parsed.Value("namespace");
    std::string lower = text;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const auto& ns : kNamespaces)
        if (lower == ns.name)
            return BytesOfPlain(ns.guid, out);
    const GuidReading reading = ReadGuidText(text);
    if (!reading.accepted)
        throw CommandFailure{"--namespace takes dns, url, oid, x500 or a GUID; " + Quoted(text) + " is refused: " +
                             reading.why};
    BytesOfPlain(GuidToPlain(reading.digits), out);
}

enum class Kind { Random, TimeOrdered, Md5, Sha1 };

Kind KindOption(const ParsedArgs& parsed)
{
    const int chosen = int(parsed.Has("v3")) + int(parsed.Has("v5")) + int(parsed.Has("v7"));
    if (chosen > 1)
        throw UsageError{"choose at most one of --v3, --v5 and --v7"};
    const bool named = parsed.Has("v3") || parsed.Has("v5");
    if (named && (!parsed.Has("namespace") || !parsed.Has("name")))
        throw UsageError{std::string(parsed.Has("v3") ? "--v3" : "--v5") + " needs --namespace NS and --name TEXT"};
    if (!named && (parsed.Has("namespace") || parsed.Has("name")))
        throw UsageError{"--namespace and --name go with --v3 or --v5"};
    if (named && parsed.Has("count"))
        throw UsageError{"a name always gives the same GUID: --count goes only with random and --v7 GUIDs"};
    return parsed.Has("v3") ? Kind::Md5 : parsed.Has("v5") ? Kind::Sha1 : parsed.Has("v7") ? Kind::TimeOrdered
                                                                                             : Kind::Random;
}

// JSON text of a rendering: line feeds, and the backslashes and quotes of
// some layouts (ldap), are all that needs escaping.
void AppendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (char ch : text) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\\' || ch == '"')
            out += {'\\', ch};
        else
            out += ch;
    }
    out += '"';
}

// --at TIME and --bound: version 7 GUIDs of a given millisecond.
struct TimeChoice {
    std::optional<std::uint64_t> atMs;
    enum class Bound { None, Lower, Upper } bound = Bound::None;
};

TimeChoice TimeOption(const ParsedArgs& parsed, Kind kind)
{
    TimeChoice choice;
    if (parsed.Has("bound") && !parsed.Has("at"))
        throw UsageError{"--bound needs --at TIME"};
    if (!parsed.Has("at"))
        return choice;
    if (kind != Kind::TimeOrdered)
        throw UsageError{"--at goes with --v7"};
    std::string why;
    const auto ms = UnixMsOfIsoTime(*parsed.Value("at"), why);
    if (!ms)
        throw UsageError{"--at " + Quoted(*parsed.Value("at")) + ": " + why};
    choice.atMs = static_cast<std::uint64_t>(*ms);
    if (const auto bound = parsed.Value("bound")) {
        if (*bound != "lower" && *bound != "upper")
            throw UsageError{"--bound is lower or upper, not " + Quoted(*bound)};
        if (parsed.Has("count"))
            throw UsageError{"--bound gives one GUID: it goes without --count"};
        choice.bound = *bound == "lower" ? TimeChoice::Bound::Lower : TimeChoice::Bound::Upper;
    }
    return choice;
}

// The clock of a maker that makes the GUIDs of --at's millisecond.
std::uint64_t gAtMs = 0;
std::uint64_t AtClock()
{
    return gAtMs;
}

} // namespace

int CmdNew(const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, {{"count", true, 'n'}, {"form", true}, {"v3", false}, {"v5", false},
                                                 {"v7", false}, {"namespace", true}, {"name", true}, {"copy", false},
                                                 {"json", false}, {"at", true}, {"bound", true}, kLowerOption});
    if (!parsed.Operands().empty())
        throw UsageError{"unexpected argument " + Quoted(parsed.Operands()[0])};
    const long long count = CountOption(parsed);
    const OutputForm form = FormOption(parsed);
    const Kind kind = KindOption(parsed);
    const TimeChoice time = TimeOption(parsed, kind);
    tb::GuidBytes ns{};
    if (kind == Kind::Md5 || kind == Kind::Sha1)
        NamespaceOption(parsed, ns);
    const bool copy = parsed.Has("copy");
    const bool json = parsed.Has("json");
    const bool lower = parsed.Has("lower");
    if (copy)
        CheckClipboardReachable();

    BlockWriter out(copy);
    gAtMs = time.atMs.value_or(0);
    tb::TimeOrderedGuidMaker timeOrdered = time.atMs ? tb::TimeOrderedGuidMaker(&AtClock) : tb::TimeOrderedGuidMaker();
    tb::RandomGuidSource random;
    char text[37];
    text[36] = '\n';
    std::string item;
    if (json)
        out.Add("[", 1);
    for (long long i = 0; i < count; ++i) {
        tb::GuidBytes bytes;
        switch (kind) {
        case Kind::Random: random.Next(bytes); break;
        case Kind::TimeOrdered:
            if (time.bound != TimeChoice::Bound::None)
                tb::TimeOrderedBoundBytes(*time.atMs, time.bound == TimeChoice::Bound::Upper, bytes);
            else
                timeOrdered.NextBytes(bytes);
            break;
        case Kind::Md5: tb::NameBasedGuidBytes(3, ns, *parsed.Value("name"), bytes); break;
        case Kind::Sha1: tb::NameBasedGuidBytes(5, ns, *parsed.Value("name"), bytes); break;
        }
        tb::GuidBytesToText(bytes, text);
        if (lower)
            for (int k = 0; k < 36; ++k)
                text[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
        if (form.form == GuidForm::Plain && !form.layout && !json) {
            // The window's current GUID is GuidToPlain of the new text, which
            // leaves a 36-character plain text as it is.
            out.Add(text, sizeof text);
            continue;
        }
        const std::string rendered = RenderGuid(form, GuidToPlain(std::string(text, 36)), lower);
        item.clear();
        if (json) {
            item += i ? ",\n  " : "\n  ";
            AppendJsonString(item, rendered);
        } else {
            item = rendered + "\n";
        }
        out.Add(item.data(), item.size());
    }
    if (json)
        out.Add(count ? "\n]\n" : "]\n", count ? 3 : 2);
    out.Flush();
    if (copy) {
        std::string clip = out.Kept();
        if (!clip.empty() && clip.back() == '\n')
            clip.pop_back(); // the window copies the rendering alone
        CopyToClipboard(ForClipboard(clip));
        WriteOut(out.Kept());
    }
    return kExitOk;
}

int CmdForm(const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, {{"form", true}, kFromOption, kLowerOption});
    const OutputForm form = FormOption(parsed);
    const bool lower = parsed.Has("lower");
    // The output is held until every text is read, in blocks that are never
    // copied as they grow (a million lines are some 40 MB).
    constexpr std::size_t kBlock = 8 << 20;
    std::vector<std::string> out(1);
    out.back().reserve(kBlock + 256);
    PreferLargePages(out.back());
    bool refused = false;
    ForEachGuidInput(parsed, "a TEXT (or - for standard input)", [&](std::string_view text, const GuidReading& reading) {
        if (reading.accepted) {
            if (out.back().size() >= kBlock) {
                out.emplace_back();
                out.back().reserve(kBlock + 256);
                PreferLargePages(out.back());
            }
            AppendRendering(out.back(), form, reading.digits, lower);
            out.back() += '\n';
        } else {
            Complain(Quoted(text) + " is refused: " + reading.why);
            refused = true;
        }
    });
    if (refused)
        return kExitFailed; // all or nothing: the output never holds a part of the answer
    for (const std::string& block : out)
        WriteOut(block);
    return kExitOk;
}

} // namespace tbcli
