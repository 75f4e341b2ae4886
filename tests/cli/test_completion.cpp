// The shell completion files against the tool, and every place an option
// is named against the one table the tool parses with: each command's
// --help, its synopsis in the man page, and what bash and zsh offer.
#include "CliRunner.h"
#include "cli/CommandOptions.h"
#include "guid/GuidLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

namespace {

// What bash completes for the words of a command line, the last one being
// the word under the cursor.
std::vector<std::string> BashCompletes(const std::string& words, const std::string& tool = "tallybox-cli")
{
    const std::string script = "source " COMPLETION_DIR "/tallybox-cli.bash; COMP_WORDS=(" + tool + " " + words +
                               "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tallybox_cli; "
                               "printf '%s\\n' \"${COMPREPLY[@]}\"";
    TempFolder folder;
    WriteFileBytes(folder.File("complete.sh"), script);
    std::istringstream in(RunShell("bash " + folder.File("complete.sh")));
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            found.push_back(line);
    return found;
}

TEST(Completion, BashOffersWhatTheToolTakes)
{
    const std::vector<std::string> commands = BashCompletes("\"\"");
    ASSERT_GE(commands.size(), 12u);
    EXPECT_EQ(BashCompletes("ins"), std::vector<std::string>{"inspect"});
    EXPECT_EQ(BashCompletes("new --form def"), std::vector<std::string>{"define-guid"});
    EXPECT_EQ(BashCompletes("form --form msi"), std::vector<std::string>{"msi-packed"});
    EXPECT_EQ(BashCompletes("find --from imm"), std::vector<std::string>{"immutable-id"});
    EXPECT_EQ(BashCompletes("new --v7 --at 2024-05-01 --bound u"), std::vector<std::string>{"upper"});
    EXPECT_EQ(BashCompletes("new --namespace x"), std::vector<std::string>{"x500"});
    EXPECT_EQ(BashCompletes("new --form = def"), std::vector<std::string>{"define-guid"}); // --form=def
    EXPECT_EQ(BashCompletes("show --form = \"\"").size(), 6u + 18u); // the six forms and the layouts
    const std::string zsh = ReadFileBytes(COMPLETION_DIR "/_tallybox-cli");
    for (const std::string& command : commands) {
        if (command[0] == '-' || command == "help")
            continue;
        EXPECT_NE(zsh.find("'" + command + ":"), std::string::npos) << command;
        EXPECT_FALSE(tbcli::OptionsOf(command).empty() && command != "check") << command << " has no options";
    }
}

using Words = std::set<std::string>;

// The option words (-n, --count) of a text.
Words OptionWords(const std::string& text)
{
    static const std::regex word(R"((?:^|[^\w-])(--?[A-Za-z0-9][\w-]*))");
    Words words;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        words.insert((*it)[1]);
    return words;
}

// Every command takes these; the table holds each command's own.
bool IsCommon(const std::string& word)
{
    return word == "-q" || word == "--quiet" || word == "-h" || word == "--help";
}

Words Without(Words words, bool (*drop)(const std::string&))
{
    std::erase_if(words, drop);
    return words;
}

// --help: the usage lines (up to the first blank line) and the left column
// of each option line ("  -n, --count COUNT  how many ..."), not the prose.
Words HelpOptions(const std::string& command)
{
    const std::string help = RunCli({command, "--help"}).out;
    std::string named = help.substr(0, help.find("\n\n"));
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  -", 0) == 0)
            named += " " + line.substr(0, line.find("  ", 2));
    return OptionWords(named);
}

// The man page's synopsis lines of the command, roff's escapes undone.
Words ManOptions(const std::string& command)
{
    std::string man = ReadFileBytes(MAN_PAGE);
    man = man.substr(man.find(".SH SYNOPSIS"), man.find(".SH DESCRIPTION") - man.find(".SH SYNOPSIS"));
    man = std::regex_replace(man, std::regex(R"(\\f[BIRP])"), "");
    man = std::regex_replace(man, std::regex(R"(\\-)"), "-");
    Words words;
    const std::regex head("(^|\n)\\.B tallybox-cli " + command + "\\b");
    for (std::size_t at = 0; at < man.size();) {
        const std::size_t end = std::min(man.find(".br", at), man.size());
        const std::string entry = man.substr(at, end - at);
        std::smatch found;
        if (std::regex_search(entry, found, head))
            words.merge(OptionWords(found.suffix()));
        at = end + 3;
    }
    return words;
}

// The options in zsh's branch for the command, its variables ($store, ...)
// put in, their descriptions and exclusion lists left out.
Words ZshOptions(const std::string& command)
{
    const std::string zsh = ReadFileBytes(COMPLETION_DIR "/_tallybox-cli");
    const std::size_t start = zsh.find("\n    " + command + ")");
    if (start == std::string::npos)
        return {};
    std::string branch = zsh.substr(start, zsh.find(";;", start) - start);
    std::smatch local;
    for (std::string rest = zsh; std::regex_search(rest, local, std::regex(R"(local (\w+)=(['"])(.*)\2\n)"));
         rest = local.suffix())
        branch = std::regex_replace(branch, std::regex("\\$" + local[1].str() + "\\b"), local[3].str());
    branch = std::regex_replace(branch, std::regex(R"(\[[^\]]*\]|\([^)]*\))"), " ");
    return OptionWords(branch);
}

// Each command's options, as the table declares them, are the ones its
// help, its synopsis and both completions name; bash completes a value
// after an option that takes one, and options again after one that does not.
TEST(OptionTable, EveryPlaceNamesTheDeclaredOptions)
{
    for (const tbcli::CommandOptions& c : tbcli::AllCommandOptions()) {
        const std::string command = c.command;
        Words declared;
        for (const tbcli::OptionSpec& o : c.options) {
            declared.insert("--" + o.name);
            if (o.shortName)
                declared.insert(std::string("-") + o.shortName);
        }
        // names offers its actions first, then the options.
        const std::string line = command == "names" ? "names import" : command;
        const std::vector<std::string> bashList = BashCompletes(line + " -");
        const Words bash(bashList.begin(), bashList.end());
        EXPECT_EQ(Without(HelpOptions(command), IsCommon), declared) << command << " --help";
        EXPECT_EQ(Without(ManOptions(command), IsCommon), declared) << command << " in the man page";
        EXPECT_EQ(Without(bash, IsCommon), declared) << command << " in bash";
        EXPECT_EQ(Without(ZshOptions(command), IsCommon), declared) << command << " in zsh";
        for (const tbcli::OptionSpec& o : c.options) {
            const std::vector<std::string> next = BashCompletes(line + " --" + o.name + " -");
            if (o.takesValue)
                EXPECT_TRUE(std::none_of(next.begin(), next.end(), [&](const std::string& w) { return bash.count(w); }))
                    << "bash offers options for the value of " << command << " --" << o.name;
            else
                EXPECT_EQ(next, bashList) << "bash takes " << command << " --" << o.name << " for an option with a value";
            if (o.shortName && !o.takesValue)
                EXPECT_EQ(BashCompletes(line + " -" + o.shortName + " -"), bashList)
                    << "bash takes " << command << " -" << o.shortName << " for an option with a value";
        }
    }
}

// The layouts that --from completes are the layouts' own table, in its order.
TEST(OptionTable, CompletedLayoutsAreTheLayoutTable)
{
    std::vector<std::string> layouts;
    for (const GuidLayoutInfo& info : GuidLayouts())
        layouts.push_back(info.name);
    EXPECT_EQ(BashCompletes("form --from \"\""), layouts);
    const std::string zsh = ReadFileBytes(COMPLETION_DIR "/_tallybox-cli");
    const std::size_t start = zsh.find("layouts=(");
    const std::string block = zsh.substr(start, zsh.find("\n  )", start) - start);
    std::size_t listed = 0;
    for (std::size_t at = 0; (at = block.find("\n    ", at)) != std::string::npos; ++listed)
        at += 5;
    EXPECT_EQ(listed, layouts.size());
    for (const std::string& name : layouts) {
        const bool listed = block.find("\n    '" + name + ":") != std::string::npos ||
                            block.find("\n    \"" + name + ":") != std::string::npos;
        EXPECT_TRUE(listed) << "zsh lacks the layout " << name;
    }
}

// show and delete complete the IDs of the store the command line names.
TEST(Completion, BashOffersStoredIds)
{
    TempFolder folder;
    const std::string store = folder.File("StoredGuids.ydf");
    for (const char* id : {"007", "012", "100"})
        ASSERT_EQ(RunCli({"add", "--store", store, "--id", id, "--allow-duplicate", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"}).status, 0);
    const std::string tool = CLI_PROGRAM;
    for (const char* command : {"show", "delete"})
        EXPECT_EQ(BashCompletes(std::string(command) + " --store " + store + " 0", tool),
                  (std::vector<std::string>{"007", "012"}))
            << command;
}

// A file name with blanks or glob characters is offered as one word.
TEST(Completion, BashKeepsFileNamesWhole)
{
    TempFolder folder;
    for (const char* name : {"my entries.csv", "my [old] *.json"})
        WriteFileBytes(folder.File(name), "");
    const std::vector<std::string> expected{folder.File("my [old] *.json"), folder.File("my entries.csv")};
    for (const std::string& words : {"import " + folder.File("my"), "list --store " + folder.File("my")}) {
        std::vector<std::string> found = BashCompletes(words);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << words;
    }
}

TEST(Completion, ZshFileParses)
{
    if (RunShell("command -v zsh").empty())
        GTEST_SKIP() << "zsh is not installed";
    // -f: none of the user's own start-up files.
    EXPECT_EQ(RunShell("zsh -f -n " COMPLETION_DIR "/_tallybox-cli 2>&1; echo $?"), "0\n");
}

} // namespace
