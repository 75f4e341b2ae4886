// names: the name library, in layers (the shipped lists, the user's imports,
// the store's descriptions): import, list, find, forget, sources.
#include "cli/CommandOptions.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/GuidNames.h"
#include "cli/TextIO.h"
#include "cli/StoreChoice.h"
#include "cli/TextFold.h"
#include "codebase/NameSources.h"
#include "guid/GuidReader.h"
#include "guid/Guidformat.h"
#include "names/NameLibrary.h"
#include "names/NameLists.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

namespace tbcli {

namespace {

using tbnames::GuidName;

// The largest list an import reads: the largest public lists are below a
// megabyte; an endless input (/dev/zero, `yes |`) stops here.
constexpr std::size_t kMaxImportBytes = 64u << 20;
// Reasons shown for the lines an import passes over; the rest are counted.
constexpr std::size_t kReasonsShown = 3;

// Counted(1, "name", "names") gives "1 name"; 0 and 2 take the plural, as in "0 names".
std::string Counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string LibraryPath(tbfile::FileLayer& files)
{
    // An empty path means no library location is known. The failure then reuses the explanation
    // that the default store location gives in unknownWhy.
    const std::string path = UserNameLibraryPath(files);
    if (path.empty())
        throw CommandFailure{tbstore::DefaultStoreLocation(files, tbstore::kWindowProgramName, tbstore::WindowProgramFolder(files))
                                 .unknownWhy};
    return path;
}

std::vector<GuidName> ReadLibrary(tbfile::FileLayer& files, const std::string& path)
{
    // Library errors become CommandFailure, so they are reported like any other failed command.
    try {
        return tbnames::ReadNameLibrary(files, path);
    } catch (const tbnames::NameLibraryError& e) {
        throw CommandFailure{e.what()};
    }
}

std::string NamesAsText(const std::vector<GuidName>& names)
{
    std::string out;
    // One line per name: the plain GUID, the name, and the source in parentheses. Control
    // characters are escaped so that a name cannot break the line layout.
    for (const GuidName& n : names)
        out += GuidToPlain(n.digits) + "  " + EscapeControls(n.name) + "  (" + EscapeControls(ShownSource(n)) + ")\n";
    return out;
}

std::string NamesAsJson(const std::vector<GuidName>& names)
{
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const GuidName& n : names)
        all.push_back({{"guid", GuidToPlain(n.digits)}, {"name", n.name}, {"source", ShownSource(n)}, {"layer", n.layer}});
    // ordered_json keeps the keys in this order. The replace handler substitutes bytes that are
    // not valid UTF-8 instead of throwing.
    return all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// A whole input, up to kMaxImportBytes; read before the library's lock is taken.
std::string ReadBounded(const std::string& path)
{
    // Standard input is read but never closed here.
    FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f)
        throw CommandFailure{"cannot read " + path + ": " + std::strerror(errno) + "; nothing was imported"};
    std::string text;
    char buf[65536];
    std::size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // The check comes before the append, so text never grows past kMaxImportBytes. An input of
        // exactly 64 MiB still passes, because the next fread returns 0.
        if (text.size() + n > kMaxImportBytes) {
            tooLarge = true;
            break;
        }
        text.append(buf, n);
    }
    const bool failed = std::ferror(f);
    // errno is captured before fclose can change it.
    const int err = errno;
    if (f != stdin)
        std::fclose(f);
    const std::string shown = path == "-" ? "standard input" : path;
    // The size limit is reported before a read error, since reading stopped at the limit.
    if (tooLarge)
        throw CommandFailure{shown + " is larger than " + std::to_string(kMaxImportBytes >> 20) +
                             " MiB, more than any list of names; nothing was imported"};
    if (failed)
        throw CommandFailure{"cannot read " + shown + ": " + std::strerror(err) + "; nothing was imported"};
    return text;
}

// file is the operand as given, shown is how messages name it, and text is its whole content.
struct Input {
    std::string file, shown, text;
};

struct Found {
    std::vector<tbnames::FoundName> names;
    std::vector<tbnames::SkippedLine> skipped;
    bool entries = false; // numbered by entry (JSON), not by line
};

// The format is chosen in this order: --format, then --csv, then the file's name. Only standard
// input whose first non-blank character is '{' or '[' is taken as JSON by sniffing. With no
// format, or --format source, the text is scanned as source code.
Found NamesOf(const ParsedArgs& parsed, const Input& in)
{
    std::optional<tbnames::ListFormat> format;
    bool source = false;
    if (const auto f = parsed.Value("format")) {
        if (*f == "csv")
            format = tbnames::ListFormat::Csv;
        else if (*f == "json")
            format = tbnames::ListFormat::Json;
        else if (*f == "lines")
            format = tbnames::ListFormat::Lines;
        else if (*f == "source")
            source = true;
        else
            throw UsageError{"unknown format " + Quoted(*f) + " (csv, json, lines or source)"};
    } else if (parsed.Has("csv")) {
        format = tbnames::ListFormat::Csv;
    } else {
        format = tbnames::FormatOfFileName(in.file);
        const std::size_t first = in.text.find_first_not_of(" \t\r\n");
        if (!format && in.file == "-" && first != std::string::npos && (in.text[first] == '{' || in.text[first] == '['))
            format = tbnames::ListFormat::Json;
    }
    Found found;
    if (format && !source) {
        tbnames::ListNames list = tbnames::NamesInList(in.text, *format);
        found.names = std::move(list.names);
        found.skipped = std::move(list.skipped);
        found.entries = *format == tbnames::ListFormat::Json;
    } else {
        found.names = tbcode::NamesInSource(in.text, &found.skipped);
    }
    return found;
}

int Import(tbfile::FileLayer& files, const ParsedArgs& parsed, GuidNamer& namer)
{
    const std::vector<std::string>& given = parsed.Operands();
    // Operand 0 is the action itself, so the files start at index 1.
    if (given.size() < 2)
        throw UsageError{"names import needs a FILE (or - for standard input)"};
    const auto as = parsed.Value("as");
    if (as) {
        if (as->empty())
            throw UsageError{"--as needs a SOURCE name"};
        // An import may not take a shipped list's name, which keeps it apart from that layer.
        for (const tbnames::LayerCount& l : namer.ShippedLayers())
            if (l.layer == *as)
                throw CommandFailure{Quoted(*as) + " is a shipped list; name the import otherwise; nothing was imported"};
    }
    // Every input is read, and bounded, before the library is locked.
    std::vector<Input> inputs;
    // A read failure or oversized input ends the command here, before the library is opened.
    for (std::size_t i = 1; i < given.size(); ++i)
        inputs.push_back({given[i], given[i] == "-" ? "standard input" : given[i], ReadBounded(given[i])});

    const std::string path = LibraryPath(files);
    try {
        // The writer lives across both Read and Write, so the library is read, extended and
        // written back within one lock.
        const tbnames::NameLibraryWriter library(files, path);
        std::vector<GuidName> names = library.Read();
        // What each GUID is called before this import, in any layer.
        std::unordered_map<std::string, std::set<std::string>> had;
        for (const GuidName& n : names)
            had[n.digits].insert(n.name);
        std::size_t total = 0;
        for (const Input& in : inputs) {
            const Found found = NamesOf(parsed, in);
            const std::string layer = as ? *as : in.shown;
            std::size_t added = 0, aliases = 0, again = 0;
            for (const tbnames::FoundName& f : found.names) {
                // This creates an empty set for a GUID that is new to the library. It is then
                // filled from every name the namer knows, so a name from another list counts too.
                std::set<std::string>& known = had[f.digits];
                if (known.empty())
                    for (const GuidName& n : namer.LibraryNames(f.digits))
                        known.insert(n.name);
                // If a GUID is known as "IFoo", an imported "IBar" counts as an alias. A second
                // "IBar" later in the same run counts as known already, because the name was
                // inserted below.
                if (known.count(f.name))
                    ++again;
                else if (known.empty())
                    ++added;
                else
                    ++aliases;
                known.insert(f.name);
                // The source reads, for example, "list.csv:12", or "data.json entry 3 (detail)"
                // when the parser gave a detail.
                names.push_back({f.digits, f.name,
                                 in.shown + (found.entries ? " entry " : ":") + std::to_string(f.line) +
                                     (f.detail.empty() ? "" : " (" + f.detail + ")"),
                                 layer});
            }
            // The total counts every name found, known ones included. The exit is a failure only
            // when no input yielded any name.
            total += found.names.size();
            std::string report = Counted(found.names.size(), "name", "names") + " from " + in.shown + ": " +
                                 std::to_string(added) + " added, " + Counted(aliases, "alias", "aliases") + ", " +
                                 std::to_string(again) + " known already";
            if (!found.skipped.empty())
                report += "; " + Counted(found.skipped.size(), "place", "places") + " passed over";
            Status(report);
            // At most kReasonsShown reasons are shown per input; the rest appear only in the count
            // above.
            for (std::size_t i = 0; i < found.skipped.size() && i < kReasonsShown; ++i)
                Status("  " + std::string(found.entries ? "entry " : "line ") + std::to_string(found.skipped[i].line) +
                       ": " + found.skipped[i].why);
        }
        // The library is written once, after every input. An exception while parsing any input
        // leaves it as it was.
        library.Write(names);
        return total == 0 ? kExitFailed : kExitOk;
    } catch (const tbnames::NameLibraryError& e) {
        throw CommandFailure{e.what()};
    }
}

// A source: a layer of the user's library or a shipped list; which one.
enum class Where { User, Shipped, Nowhere };

Where FindSource(GuidNamer& namer, const std::string& source)
{
    // User layers are searched first, so a name found in both counts as User.
    for (const tbnames::LayerCount& l : namer.UserLayers())
        if (l.layer == source)
            return Where::User;
    for (const tbnames::LayerCount& l : namer.ShippedLayers())
        if (l.layer == source)
            return Where::Shipped;
    return Where::Nowhere;
}

int List(tbfile::FileLayer& files, const ParsedArgs& parsed, GuidNamer& namer)
{
    if (parsed.Operands().size() > 1)
        throw UsageError{"unexpected argument '" + parsed.Operands()[1] + "'"};
    std::vector<GuidName> names;
    if (const auto source = parsed.Value("source")) {
        const Where where = FindSource(namer, *source);
        if (where == Where::Nowhere)
            throw CommandFailure{"no source is named " + Quoted(*source) + " (names sources lists them)"};
        // Only the one file holding the layer is read, and its names are then filtered by layer.
        for (GuidName& n : ReadLibrary(files, where == Where::User ? LibraryPath(files) : ShippedNameLibraryPath(files)))
            if (n.layer == *source)
                names.push_back(std::move(n));
    } else {
        // Without --source, only the user's library is listed, not the shipped lists.
        names = ReadLibrary(files, LibraryPath(files));
    }
    WriteOut(parsed.Has("json") ? NamesAsJson(names) : NamesAsText(names));
    return kExitOk;
}

// By GUID (any form) or by a part of the name, letter case ignored. A text
// that reads as a GUID but names none is looked for among the names too: a
// name such as IID_ITestSomethingLong reads as Base64.
int Find(tbfile::FileLayer& files, const ParsedArgs& parsed, GuidNamer& namer)
{
    if (parsed.Operands().size() != 2)
        throw UsageError{parsed.Operands().size() < 2 ? "names find needs a GUID or a TEXT"
                                                      : "unexpected argument '" + parsed.Operands()[2] + "'"};
    const std::string& wanted = parsed.Operands()[1];
    if (wanted.empty())
        throw UsageError{"the TEXT to find is empty"};
    std::vector<GuidName> found;
    // The namer is asked by lowercase digits, so any written form and letter case of a GUID finds
    // the same names.
    if (const GuidReading reading = ReadGuidText(wanted); reading.accepted)
        found = namer.LibraryNames(tbcode::LowerDigits(reading.digits));
    // The name search runs when the text is no GUID, or is one that names nothing. For example,
    // "itest" matches "IID_ITestSomethingLong".
    if (found.empty()) {
        const std::string folded = FoldCase(wanted);
        // The user's library comes first, so its matches are listed before the shipped ones. A
        // path that is not known is skipped rather than refused.
        for (const std::string& path : {UserNameLibraryPath(files), ShippedNameLibraryPath(files)})
            if (!path.empty())
                for (GuidName& n : ReadLibrary(files, path))
                    if (FoldCase(n.name).find(folded) != std::string::npos)
                        found.push_back(std::move(n));
    }
    WriteOut(parsed.Has("json") ? NamesAsJson(found) : NamesAsText(found));
    // Output is written even when empty; the exit then reports the failure.
    return found.empty() ? kExitFailed : kExitOk;
}

int Forget(tbfile::FileLayer& files, const ParsedArgs& parsed, GuidNamer& namer)
{
    const auto source = parsed.Value("source");
    if (parsed.Operands().size() < 2 && !source)
        throw UsageError{"names forget needs a GUID or --source SOURCE"};
    // A source found in neither user nor shipped layers is not refused; it just forgets nothing
    // and exits with a failure.
    if (source && FindSource(namer, *source) == Where::Shipped)
        throw CommandFailure{Quoted(*source) + " is a shipped list, which forget does not change; nothing was "
                                               "forgotten"};
    std::set<std::string> guids;
    // Every GUID operand is parsed before the library is opened, so one unreadable operand leaves
    // the library untouched.
    for (std::size_t i = 1; i < parsed.Operands().size(); ++i) {
        const GuidReading reading = ReadGuidText(parsed.Operands()[i]);
        if (!reading.accepted)
            throw CommandFailure{Quoted(parsed.Operands()[i]) + " is no GUID: " + reading.why};
        guids.insert(tbcode::LowerDigits(reading.digits));
    }
    try {
        const tbnames::NameLibraryWriter library(files, LibraryPath(files));
        std::vector<GuidName> names = library.Read();
        std::vector<GuidName> kept;
        for (GuidName& n : names) {
            // A name goes if its GUID is listed or its source matches. The prefix test also
            // catches names imported from a file under another --as layer: "a.csv" imported as
            // "work" has sources like "a.csv:3".
            const bool fromSource = source && (n.layer == *source || n.source.rfind(*source + ":", 0) == 0);
            if (!guids.count(n.digits) && !fromSource)
                kept.push_back(std::move(n));
        }
        const std::size_t forgotten = names.size() - kept.size();
        // When nothing matched, the file is not rewritten.
        if (forgotten > 0)
            library.Write(kept);
        Status(Counted(forgotten, "name", "names") + " forgotten");
        return forgotten > 0 ? kExitOk : kExitFailed;
    } catch (const tbnames::NameLibraryError& e) {
        throw CommandFailure{e.what()};
    }
}

// The layers from the first in a GUID's names to the last.
int Sources(tbfile::FileLayer&, const ParsedArgs& parsed, GuidNamer& namer)
{
    if (parsed.Operands().size() > 1)
        throw UsageError{"unexpected argument '" + parsed.Operands()[1] + "'"};
    struct Row {
        std::string source;
        std::size_t names;
        const char* kind;
    };
    std::vector<Row> rows;
    // The store row appears only when the store holds some names.
    if (const std::size_t stored = namer.StoredNames())
        rows.push_back({"store", stored, "stored"});
    // Rows come in a fixed order: store, then imported layers, then shipped lists.
    for (const tbnames::LayerCount& l : namer.UserLayers())
        rows.push_back({l.layer, l.names, "imported"});
    for (const tbnames::LayerCount& l : namer.ShippedLayers())
        rows.push_back({l.layer, l.names, "shipped"});
    if (parsed.Has("json")) {
        nlohmann::ordered_json all = nlohmann::ordered_json::array();
        for (const Row& r : rows)
            all.push_back({{"source", r.source}, {"names", r.names}, {"kind", r.kind}});
        WriteOut(all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } else {
        std::string out;
        for (const Row& r : rows)
            out += EscapeControls(r.source) + "  " + Counted(r.names, "name", "names") + "  " + r.kind + "\n";
        WriteOut(out);
    }
    return kExitOk;
}

} // namespace

int CmdNames(tbfile::FileLayer& files, const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, OptionsOf("names"));
    if (parsed.Operands().empty())
        throw UsageError{"names needs an action: import, list, find, forget or sources"};
    const std::string& action = parsed.Operands()[0];
    using Action = int (*)(tbfile::FileLayer&, const ParsedArgs&, GuidNamer&);
    // Each action receives the same parsed options and a namer.
    static const std::pair<const char*, Action> kActions[] = {
        {"import", Import}, {"list", List}, {"find", Find}, {"forget", Forget}, {"sources", Sources}};
    for (const auto& [name, run] : kActions) {
        if (action == name) {
            // The namer and its store are made only once the action is recognised, so an unknown
            // action fails before any store is opened.
            GuidNamer namer(files, NamingStore(files, parsed));
            return run(files, parsed, namer);
        }
    }
    throw UsageError{"unknown action " + Quoted(action) + " (import, list, find, forget or sources)"};
}

} // namespace tbcli
