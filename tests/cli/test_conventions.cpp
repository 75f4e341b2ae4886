// The conventions every command keeps: one voice on standard error, exit
// statuses, nothing on standard output when refused, --help, --quiet,
// --version, line feeds only, and input shown escaped and cut in messages.
#include "CliRunner.h"

#include "datafile/Guiddatafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

const std::string kGuid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

class Conventions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RunCli({"add", "--id", "001", kGuid, "--store", store}).status, 0);
        WriteFileBytes(garbage, std::string(600, 'g'));
        WriteFileBytes(badJson, "[{\"id\": \"002\"}]");
    }

    TempFolder folder;
    std::string store = folder.File("StoredGuids.ydf");
    std::string garbage = folder.File("garbage.ydf");
    std::string badJson = folder.File("bad.json");
};

enum Column { MissingOperand, UnknownOption, BadValue, RefusedInput };
const char* const kColumnNames[] = {"missing operand", "unknown option", "bad value", "refused input"};

TEST_F(Conventions, EveryCommandFailsTheSameWay)
{
    using V = std::vector<std::string>;
    const std::optional<V> na; // the case does not apply to the command
    const std::string s = store;
    const struct {
        const char* command;
        std::optional<V> cases[4];
    } table[] = {
        {"new", {na, V{"--bogus"}, V{"-n", "x"}, V{"--v5", "--namespace", "nonsense", "--name", "x"}}},
        {"form", {V{}, V{"x", "--bogus"}, V{kGuid, "--form", "octal"}, V{"garbage"}}},
        {"inspect", {V{}, V{"--bogus", kGuid}, V{kGuid, "--json=yes"}, V{"0A1B2C3D"}}},
        {"list", {na, V{"--bogus", "--store", s}, V{"--store", ""}, V{"--store", garbage}}},
        {"find", {V{"--store", s}, V{"x", "--bogus", "--store", s}, V{"", "--store", s}, V{"x", "--store", garbage}}},
        {"show", {V{"--store", s}, V{"001", "-x", "--store", s}, V{"001", "--form", "octal", "--store", s},
                  V{"404", "--store", s}}},
        {"add", {na, V{"--bogus", "--store", s}, V{"--store", ""}, V{"not-a-guid", "--store", s}}},
        {"delete", {V{"--store", s}, V{"001", "--bogus", "--store", s}, V{"001", "--store", ""}, V{"404", "--store", s}}},
        {"export", {V{"--store", s}, V{"--json", "--bogus", "--store", s}, V{"--json", "--csv", "--store", s},
                    V{"--json", "--store", garbage}}},
        {"import", {V{"--store", s}, V{badJson, "--bogus", "--store", s}, V{badJson, "--json", "--csv", "--store", s},
                    V{badJson, "--store", s}}},
        {"check", {na, V{s, "--bogus"}, V{s, "--store", s}, V{garbage}}},
        {"compact", {na, V{s, "--bogus"}, V{s, "--store", s}, V{garbage}}},
        {"scan", {na, V{"--bogus"}, V{"--store", ""}, V{folder.File("missing")}}},
        {"rekey", {V{}, V{"--bogus"}, V{"--map", "", folder.Path()}, V{"--undo", badJson, folder.Path()}}},
        {"names", {V{}, V{"list", "--bogus"}, V{"frob"}, V{"forget", "not-a-guid"}}},
    };
    const std::string before = ReadFileBytes(store);
    for (const auto& row : table) {
        const std::string prefix = std::string("tallybox-cli ") + row.command + ": ";
        for (int column = 0; column < 4; ++column) {
            if (!row.cases[column])
                continue;
            V args{row.command};
            args.insert(args.end(), row.cases[column]->begin(), row.cases[column]->end());
            const CliResult r = RunCli(args);
            const std::string what = std::string(row.command) + ", " + kColumnNames[column];
            // The commands over a tree exit as ripgrep does: 2 for any error.
            const bool tree = row.command == std::string("scan") || row.command == std::string("rekey");
            const int expected = column == RefusedInput && !tree ? 1 : 2;
            EXPECT_EQ(r.status, expected) << what << "\n" << r.err;
            EXPECT_EQ(r.out, "") << what;
            EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << what << "\n" << r.err;
            if (column == RefusedInput) {
                EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": one line\n" << r.err;
            } else {
                EXPECT_NE(r.err.find("\nTry 'tallybox-cli " + std::string(row.command) + " --help'"),
                          std::string::npos) << what << "\n" << r.err;
            }
        }
        const CliResult help = RunCli({row.command, "--help"});
        EXPECT_EQ(help.status, 0) << row.command;
        EXPECT_EQ(help.out.rfind(std::string("Usage: tallybox-cli ") + row.command, 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
    }
    EXPECT_EQ(ReadFileBytes(store), before);

    const CliResult unknown = RunCli({"frob"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "tallybox-cli: unknown command 'frob'\nTry 'tallybox-cli --help' for more information.\n");
    EXPECT_EQ(RunCli({}).status, 2);
}

TEST_F(Conventions, VersionQuietAndStatusLines)
{
    for (const char* option : {"-V", "--version"}) {
        const CliResult v = RunCli({option});
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.out.rfind("tallybox-cli ", 0), 0u) << v.out;
        // The shipped lists of names are credited after the version line.
        EXPECT_NE(v.out.find("UEFITool (BSD-2-Clause)"), std::string::npos) << v.out;
        EXPECT_EQ(v.out.back(), '\n');
    }
    // A GUID not stored yet: import refuses one that is.
    const std::string json = "[{\"id\": \"010\", \"guid\": \"3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B\"}]";
    const CliResult loud = RunCli({"import", "-", "--json", "--store", store}, json);
    EXPECT_EQ(loud.status, 0) << loud.err;
    EXPECT_EQ(loud.out, "");
    EXPECT_EQ(loud.err, "tallybox-cli import: 1 entry imported\n");
    const CliResult quiet = RunCli({"import", "-q", "-", "--json", "--replace", "--store", store}, json);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out + quiet.err, "");
}

// Started with standard input or error closed, the program finds /dev/null
// there: the first file it opens never takes their place, to be read as
// input or written over by a message.
TEST_F(Conventions, ClosedStandardFilesAreNeverTakenByFiles)
{
    const std::string cli = std::string("'") + CLI_PROGRAM + "'";
    EXPECT_EQ(RunShell(cli + " inspect - <&- 2>&1; echo \"exit $?\""), "exit 0\n");
    const std::string before = ReadFileBytes(store);
    EXPECT_EQ(RunShell(cli + " add --id 001 " + kGuid + " --store '" + store + "' 2>&-; echo \"exit $?\""),
              "exit 1\n");
    EXPECT_EQ(ReadFileBytes(store), before);
}

// Every help text fits a terminal of 80 columns, and help or the version
// that cannot be written (a full disk) is an error, not a silent success.
TEST_F(Conventions, HelpFitsEightyColumnsAndAFailedWriteIsAnError)
{
    std::vector<std::vector<std::string>> helps{{"--help"}};
    for (const char* command : {"new", "form", "list", "find", "show", "add", "delete", "export", "import", "check",
                                "compact", "inspect", "scan", "rekey", "names"})
        helps.push_back({command, "--help"});
    for (const auto& args : helps) {
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << args[0];
        std::size_t column = 0;
        for (std::size_t i = 0; i < r.out.size(); ++i) {
            const auto c = static_cast<unsigned char>(r.out[i]);
            column = c == '\n' ? 0 : column + ((c & 0xC0) != 0x80); // characters, not bytes
            EXPECT_LE(column, 80u) << args[0] << ": " << r.out.substr(r.out.rfind('\n', i) + 1, 100);
            if (column > 80)
                column = 0; // once a line
        }
    }
    const std::string cli = std::string("'") + CLI_PROGRAM + "'";
    for (const char* args : {"--help", "--version", "help list", "show --help"})
        EXPECT_EQ(RunShell(cli + " " + args + " 2>&1 >/dev/full; echo \"exit $?\""),
                  std::string("tallybox-cli") + (std::string(args) == "show --help" ? " show" : "") +
                      ": writing the output failed: No space left on device\nexit 1\n")
            << args;
}

// Short options as getopt reads them: flags share a dash, and an option
// given again replaces the earlier one.
TEST_F(Conventions, ShortOptionsCombineAndTheLastOneCounts)
{
    const CliResult combined = RunCli({"new", "-qn3"});
    EXPECT_EQ(combined.status, 0) << combined.err;
    EXPECT_EQ(std::count(combined.out.begin(), combined.out.end(), '\n'), 3);
    const CliResult again = RunCli({"new", "-n", "5", "--form", "registry", "-n2"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 2);
}

// inspect --json writes each GUID's facts as it goes: 200 000 GUIDs from a
// pipe fit in an address space of 120 MB, which the facts and the text held
// whole (about 1 KB a GUID) would overflow.
TEST_F(Conventions, InspectJsonIsWrittenAsItGoes)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    TempFolder data; // no store and no name library of the user's
    const std::string out = RunShell("yes " + kGuid + " | head -n 200000 | (ulimit -v 120000; XDG_DATA_HOME='" +
                                     data.Path() + "' '" CLI_PROGRAM "' inspect --json -; echo \"exit $?\") | tail -c 50");
    EXPECT_NE(out.find("}}\n]\nexit 0\n"), std::string::npos) << out;
}

TEST_F(Conventions, StandardOutputHasLineFeedsOnly)
{
    for (const char* form : {"static-const", "define-guid", "ole-create"}) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"new", "--form", form, "-n", "3"}, {"show", "001", "--form", form, "--store", store},
                 {"form", kGuid, "--form", form}}) {
            const CliResult r = RunCli(args);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("\n"), r.out.size() - 1) << "two lines per GUID: " << r.out;
        }
    }
}

// A store file written by another program may hold any bytes in its texts.
TEST_F(Conventions, ControlCharactersAreEscapedOnATerminalExceptByExport)
{
    {
        TGuidDataFile file(tbfile::RealFiles(), store.c_str());
        TStoredGuid entry;
        entry.SetGuid(kGuid.c_str());
        entry.SetDescription("\x1b[31mred\x1b[0m\tand\x7f");
        file.WriteStoredGuid("002", entry);
        file.Close();
    }
    const std::string escaped = "\\x1b[31mred\\x1b[0m\\tand\\x7f";
    const CliResult list = RunCliOnTerminal({"list", "--store", store});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("002  " + kGuid + "  " + escaped + "\n"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
    const CliResult csv = RunCliOnTerminal({"list", "--csv", "--store", store});
    EXPECT_NE(csv.out.find(escaped), std::string::npos) << csv.out;
    // Not on a terminal, the CSV carries the bytes; export always does.
    EXPECT_NE(RunCli({"list", "--csv", "--store", store}).out.find("\x1b[31m"), std::string::npos);
    const CliResult exported = RunCliOnTerminal({"export", "--csv", "--store", store});
    EXPECT_NE(exported.out.find("\x1b[31mred\x1b[0m\tand\x7f"), std::string::npos) << exported.out;
}

TEST_F(Conventions, InputQuotedInMessagesIsEscapedAndCut)
{
    const std::string nul = std::string("[{\"id\": \"a\\u0000b\", \"guid\": \"") + kGuid + "\"}]";
    const CliResult withNul = RunCli({"import", "-", "--json", "--store", store}, nul);
    EXPECT_EQ(withNul.status, 1);
    EXPECT_NE(withNul.err.find("'a\\x00b'"), std::string::npos) << withNul.err;
    EXPECT_NE(withNul.err.find("nothing was imported\n"), std::string::npos) << withNul.err;

    const std::string huge = "[{\"id\": \"" + std::string(50'000'000, 'x') + "\", \"guid\": \"" + kGuid + "\"}]";
    const CliResult longId = RunCli({"import", "-", "--json", "--store", store}, huge);
    EXPECT_EQ(longId.status, 1);
    EXPECT_LT(longId.err.size(), 2000u);
    EXPECT_NE(longId.err.find("nothing was imported\n"), std::string::npos) << longId.err.substr(0, 300);

    const CliResult form = RunCli({"form", std::string(500, 'y') + "\x1b"});
    EXPECT_EQ(form.status, 1);
    EXPECT_EQ(form.err.rfind("tallybox-cli form: '" + std::string(60, 'y') + "'... is refused", 0), 0u) << form.err;
}

TEST_F(Conventions, DeepJsonIsRefusedClearly)
{
    const std::string deep = "[{\"id\": \"003\", \"guid\": \"" + kGuid + "\", \"x\": " + std::string(100000, '[') +
                             std::string(100000, ']') + "}]";
    const CliResult r = RunCli({"import", "-", "--json", "--store", store}, deep);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nested more than"), std::string::npos) << r.err.substr(0, 300);
}

} // namespace
