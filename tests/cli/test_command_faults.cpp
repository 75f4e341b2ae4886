// The commands called in this process with a file layer that fails: what a
// failed read, write or flush leaves behind for the commands that write files
// (export, names import, rekey), and what the commands that read say.
#include "FaultyFiles.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "cli/Diagnostics.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Command = int (*)(tbfile::FileLayer&, const tbcli::Args&);
using tbtest::FaultKind;
using tbtest::FaultOp;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a command did, as main would end it: its status, what it wrote to
// standard output and error, and the message of a failure.
struct Ran {
    int status = 0;
    std::string out, err, failure;
};

Ran RunCommand(Command command, tbfile::FileLayer& files, const tbcli::Args& args)
{
    Ran r;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        r.status = command(files, args);
    } catch (const tbcli::CommandFailure& e) {
        r.status = e.status;
        r.failure = e.what;
    } catch (const tbcli::UsageError& e) {
        r.status = tbcli::kExitUsage;
        r.failure = e.what;
    } catch (const tbstore::StoreError& e) {
        r.status = tbcli::kExitFailed;
        r.failure = tbcli::FailureText(e);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// Arms the nth write or flush for every n until one runs past the last the
// command makes; check sees each run where the fault came. reset puts the
// files back as they were before each run.
void SweepWrites(tbtest::FaultyFiles& faulty, const std::function<void()>& reset, const std::function<Ran()>& run,
                 const std::function<void(const Ran&)>& check)
{
    for (FaultKind kind : {FaultKind::DiskFull, FaultKind::IoError, FaultKind::ShortWrite}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE("fault " + std::to_string(int(kind)) + " at operation " + std::to_string(nth));
            reset();
            faulty.Arm(FaultOp::Any, nth, kind);
            const Ran r = run();
            const bool fired = faulty.Fired();
            faulty.Disarm();
            if (!fired) {
                EXPECT_GT(nth, 1) << "the command wrote nothing through the layer";
                break;
            }
            check(r);
        }
    }
}

class CommandFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("HOME", folder.Path());
        env.Set("XDG_DATA_HOME", folder.File("data"));
    }

    // A store of n entries, IDs "1" to "n"; the header and index end at byte 16740.
    void MakeStore(int n)
    {
        std::string csv = "id,guid,description\n";
        char line[96];
        for (int i = 1; i <= n; ++i) {
            std::snprintf(line, sizeof line, "%d,%08x-0000-4000-8000-000000000000,entry %d\n", i, i, i);
            csv += line;
        }
        WriteBytes(folder.File("in.csv"), csv);
        ASSERT_EQ(RunCommand(tbcli::CmdImport, real, {"--csv", folder.File("in.csv"), "--store", store}).status, 0);
    }

    TempFolder folder;
    ScopedEnv env;
    tbfile::FileLayer& real = tbfile::RealFiles();
    tbtest::FaultyFiles faulty{real};
    const std::string store = folder.File("s.ydf");
};

// Wherever the write of an export fails, the file it would replace keeps
// its old bytes and no part of the new one is left beside it.
TEST_F(CommandFaults, AFailedExportLeavesTheOldFileAndNothingElse)
{
    MakeStore(3);
    const std::string out = folder.File("out.csv");
    ASSERT_EQ(RunCommand(tbcli::CmdExport, real, {"--csv", "-o", out, "--store", store}).status, 0);
    const std::string whole = ReadBytes(out);
    ASSERT_NE(whole.find("entry 3"), std::string::npos);
    const auto before = Names(folder.Path());
    SweepWrites(
        faulty, [&] { WriteBytes(out, "old"); }, [&] { return RunCommand(tbcli::CmdExport, faulty, {"--csv", "-o", out, "--store", store}); },
        [&](const Ran& r) {
            EXPECT_EQ(Names(folder.Path()), before);
            if (r.status == 0) { // the fault came after the new file took the name
                EXPECT_EQ(ReadBytes(out), whole);
                return;
            }
            EXPECT_EQ(r.status, tbcli::kExitFailed);
            EXPECT_NE(r.failure.find(out), std::string::npos) << r.failure;
            EXPECT_EQ(ReadBytes(out), "old");
        });
}

// Every command that reads records, against a store whose record area cannot
// be read (an input or output error, or a file that seems to end early):
// a failure that names the file, and nothing on standard output.
TEST_F(CommandFaults, AReadErrorFailsEveryReadingCommand)
{
    MakeStore(3);
    const std::string out = folder.File("out.json");
    const std::vector<std::pair<Command, tbcli::Args>> commands{
        {tbcli::CmdShow, {"1"}},         {tbcli::CmdShow, {"2", "--json"}},   {tbcli::CmdList, {}},
        {tbcli::CmdList, {"--json"}},    {tbcli::CmdFind, {"entry"}},         {tbcli::CmdExport, {"--json"}},
        {tbcli::CmdExport, {"--csv", "-o", out}}};
    for (FaultKind kind : {FaultKind::IoError, FaultKind::ShortRead}) {
        faulty.BadFrom(16740, kind);
        for (auto [command, args] : commands) {
            args.insert(args.end(), {"--store", store});
            SCOPED_TRACE(std::to_string(int(kind)) + ": " + (args.empty() ? "" : args[0]));
            const Ran r = RunCommand(command, faulty, args);
            EXPECT_EQ(r.status, tbcli::kExitFailed);
            EXPECT_NE(r.failure.find("reading the store file " + store + " failed"), std::string::npos) << r.failure;
            EXPECT_EQ(r.out, "");
            EXPECT_FALSE(fs::exists(out));
        }
    }
    faulty.BadFrom(-1);
    EXPECT_EQ(RunCommand(tbcli::CmdShow, faulty, {"1", "--store", store}).status, 0);
}

// check reads every record: wherever past the index the disk stops giving
// bytes back, the file is not called sound.
TEST_F(CommandFaults, CheckFailsWhereverARecordCannotBeRead)
{
    MakeStore(3);
    ASSERT_EQ(RunCommand(tbcli::CmdCheck, real, {store}).status, 0);
    for (std::int64_t from = 16740; from < std::int64_t(fs::file_size(store)); from += 97) {
        for (FaultKind kind : {FaultKind::IoError, FaultKind::ShortRead}) {
            faulty.BadFrom(from, kind);
            const Ran r = RunCommand(tbcli::CmdCheck, faulty, {store});
            EXPECT_EQ(r.status, tbcli::kExitFailed) << int(kind) << " from " << from;
            EXPECT_NE(r.failure.find("is not a sound keyed data file"), std::string::npos) << r.failure;
        }
    }
}

// An import whose write fails anywhere keeps the library as it was: the names
// imported before are all there, and none of the failed import's.
TEST_F(CommandFaults, AFailedNamesImportKeepsTheLibrary)
{
    WriteBytes(folder.File("a.csv"), "guid,name\n0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9,IID_First\n");
    WriteBytes(folder.File("b.csv"), "guid,name\n1a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9,IID_Second\n");
    ASSERT_EQ(RunCommand(tbcli::CmdNames, real, {"import", folder.File("a.csv")}).status, 0);
    const std::string library = folder.File("data/Tallybox/GuidNames.tbn");
    const std::string before = ReadBytes(library);
    ASSERT_FALSE(before.empty());
    SweepWrites(
        faulty, [&] { WriteBytes(library, before); }, [&] { return RunCommand(tbcli::CmdNames, faulty, {"import", folder.File("b.csv")}); },
        [&](const Ran& r) {
            if (r.status == 0) // the fault came after the new library took the name
                return;
            EXPECT_EQ(r.status, tbcli::kExitFailed);
            EXPECT_NE(r.failure.find("cannot be written"), std::string::npos) << r.failure;
            EXPECT_EQ(ReadBytes(library), before);
        });
    ASSERT_EQ(RunCommand(tbcli::CmdNames, faulty, {"import", folder.File("b.csv")}).status, 0);
    const Ran found = RunCommand(tbcli::CmdNames, real, {"list"});
    EXPECT_NE(found.out.find("IID_First"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("IID_Second"), std::string::npos) << found.out;
}

// rekey writes its undo file before it changes the first file: when that
// write fails, or a file of the tree cannot be read, no file is changed.
TEST_F(CommandFaults, RekeyChangesNothingWhenItsUndoFileOrATreeFileFails)
{
    const std::string guid = "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9";
    // The interface's definition and a header that refers to it.
    const std::string idl = "[object, uuid(" + guid + ")] interface IApp {}\n";
    const std::string header = "// IID " + guid + "\n";
    const std::string map = folder.File("m.map");
    const tbcli::Args rekey{"--map", map, folder.File("t")};
    const auto reset = [&] {
        WriteBytes(folder.File("t/app.idl"), idl);
        WriteBytes(folder.File("t/app.h"), header);
        fs::remove(map);
    };
    SweepWrites(
        faulty, reset, [&] { return RunCommand(tbcli::CmdRekey, faulty, rekey); },
        [&](const Ran& r) {
            if (r.status == 0) { // the fault came after the undo file was whole
                EXPECT_NE(ReadBytes(folder.File("t/app.h")), header);
                return;
            }
            EXPECT_EQ(r.status, tbcli::kExitError);
            EXPECT_NE(r.failure.find("nothing was changed"), std::string::npos) << r.failure;
            EXPECT_EQ(ReadBytes(folder.File("t/app.h")), header);
            EXPECT_FALSE(fs::exists(map));
        });
    reset();

    faulty.BadFrom(0, FaultKind::IoError, folder.File("t/app.h"));
    const Ran r = RunCommand(tbcli::CmdRekey, faulty, rekey);
    faulty.BadFrom(-1);
    EXPECT_EQ(r.status, tbcli::kExitError);
    EXPECT_NE(r.err.find(folder.File("t/app.h") + ": cannot be read: "), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(folder.File("t/app.h")), header);
    EXPECT_FALSE(fs::exists(map));
}

// A file of the tree that cannot be read is said, and marked as an error in
// the scan's machine output.
TEST_F(CommandFaults, ScanSaysWhichFileCouldNotBeRead)
{
    WriteBytes(folder.File("t/app.h"), "// CLSID 0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9\n");
    WriteBytes(folder.File("t/other.h"), "// CLSID 1a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9\n");
    faulty.BadFrom(0, FaultKind::IoError, folder.File("t/app.h"));
    const Ran r = RunCommand(tbcli::CmdScan, faulty, {"--json", folder.File("t")});
    EXPECT_NE(r.err.find(folder.File("t/app.h") + ": cannot be read: "), std::string::npos)
        << r.status << r.failure << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["skipped"][0]["path"], folder.File("t/app.h"));
    EXPECT_EQ(json["skipped"][0]["error"], true);
}

// Where a failure has a cause of the system's own, the message names it, not
// a number's nearest text.
TEST_F(CommandFaults, FailuresNameTheirRealCause)
{
    MakeStore(1);
    fs::create_directories(folder.File("folder"));
    const struct {
        Command command;
        tbcli::Args args;
        std::string said;
    } cases[] = {
        {tbcli::CmdCheck, {folder.File("folder")}, folder.File("folder") + " is not a sound keyed data file: Is a directory. (error 5)"},
        {tbcli::CmdExport, {"--csv", "-o", "/proc/version", "--store", store}, "cannot write /proc/version: no new file can be made in /proc: "},
    };
    for (const auto& c : cases) {
        const Ran r = RunCommand(c.command, real, c.args);
        EXPECT_EQ(r.status, tbcli::kExitFailed) << c.said;
        EXPECT_EQ(r.failure.rfind(c.said, 0), 0u) << r.failure;
    }
}

} // namespace
