// The GUID commands: new and form.
#include "cli/Clipboard.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/GuidForms.h"
#include "guid/Guidformat.h"
#include "cli/Output.h"

#include "platform/uuid/GuidMaker.h"

#include <cstdio>
#include <iostream>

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
        throw UsageError{"COUNT must be a whole number of 1 or more, not '" + *text + "'"};
    return n;
}

// Output is gathered in large blocks: a million GUIDs should cost little more
// than making them.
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
        WriteOut(FBlock);
        if (FKeep)
            FKept += FBlock;
        FBlock.clear();
    }
    const std::string& Kept() const { return FKept; }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    bool FKeep;
    std::string FBlock, FKept;
};

} // namespace

int CmdNew(const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, {{"count", true, 'n'}, {"form", true}, {"v7", false}, {"copy", false}});
    if (!parsed.Operands().empty())
        throw UsageError{"unexpected argument '" + parsed.Operands()[0] + "'"};
    const long long count = CountOption(parsed);
    const GuidForm form = FormOption(parsed);
    const bool copy = parsed.Has("copy");
    if (copy)
        CheckClipboardReachable();

    BlockWriter out(copy);
    tb::TimeOrderedGuidMaker timeOrdered;
    tb::RandomGuidSource random;
    const bool v7 = parsed.Has("v7");
    char text[37];
    text[36] = '\n';
    for (long long i = 0; i < count; ++i) {
        tb::GuidBytes bytes;
        if (v7)
            timeOrdered.NextBytes(bytes);
        else
            random.Next(bytes);
        tb::GuidBytesToText(bytes, text);
        if (form == GuidForm::Plain) {
            // The window's current GUID is GuidToPlain of the new text, which
            // leaves a 36-character plain text as it is.
            out.Add(text, sizeof text);
        } else {
            const std::string rendered = RenderGuid(form, GuidToPlain(std::string(text, 36)));
            out.Add(rendered.data(), rendered.size());
            out.Add("\n", 1);
        }
    }
    out.Flush();
    if (copy) {
        std::string clip = out.Kept();
        if (!clip.empty() && clip.back() == '\n')
            clip.pop_back(); // the window copies the rendering alone
        std::fflush(stdout);
        CopyToClipboard(clip);
    }
    return kExitOk;
}

int CmdForm(const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, {{"form", true}});
    if (parsed.Operands().size() != 1)
        throw UsageError{parsed.Operands().empty() ? "a TEXT (or - for standard input) is needed"
                                                   : "only one TEXT is taken; quote it if it holds blanks"};
    const GuidForm form = FormOption(parsed);
    std::vector<std::string> texts;
    if (parsed.Operands()[0] == "-") {
        std::string line;
        while (std::getline(std::cin, line))
            texts.push_back(line);
    } else {
        texts.push_back(parsed.Operands()[0]);
    }
    int status = kExitOk;
    for (std::string text : texts) {
        if (AcceptGuidText(text)) {
            WriteOut(RenderGuid(form, GuidToPlain(text)) + "\n");
        } else {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", RefusedGuidMessage(text).c_str());
            status = kExitFailed;
        }
    }
    return status;
}

} // namespace tbcli
