// The store at its edges, through the real tallybox-cli: reads that fail,
// disks that fill, links into other users' folders, holders that stop.
#include "CliRunner.h"
#include "FlockHolder.h"
#include "SmallDisk.h"
#include "datafile/Guiddatafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A store of n entries made with import; IDs "1" to "n".
std::string EntriesCsv(int n, int version = 0)
{
    std::string csv = "id,guid,description\n";
    char line[96];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(line, sizeof line, "%d,%08x-%04x-4000-8000-000000000000,entry %d\n", i, i, version, i);
        csv += line;
    }
    return csv;
}

void Import(const std::string& store, const std::string& csv, bool replace = false)
{
    std::vector<std::string> args{"import", "--csv", "-", "--store", store};
    if (replace)
        args.push_back("--replace");
    const CliResult r = RunCli(args, csv);
    ASSERT_EQ(r.status, 0) << r.err;
}

std::int64_t SizeOf(const std::string& path)
{
    return std::int64_t(std::filesystem::file_size(path));
}

// A record whose bytes no program of ours writes: check fails the file, and
// every command that would show the record refuses it, saying which and why.
TEST(StoreEdges, DamagedRecordsAreRefusedAndFailTheCheck)
{
    const std::string guid = "D7A7538C-0C44-F5BB-321A-A4DDA1585579";
    const struct {
        const char* what;
        std::string guid, description;
        int length; // bytes of the record written
        const char* why;
    } cases[] = {
        {"a flipped bit", "D7A7538C-0C44-F5BB-321@-A4DDA1585579", "", TStoredGuid::kSize,
         "its GUID 'D7A7538C-0C44-F5BB-321@-A4DDA1585579' is no GUID"},
        {"a byte Windows-1252 leaves undefined", guid, "caf\x81", TStoredGuid::kSize,
         "its description 'caf\\x81' holds the byte \\x81, which Windows-1252 does not define"},
        {"a GUID without its end", std::string(40, 'A'), "", TStoredGuid::kSize,
         "its GUID runs past the end of its field (40 bytes)"},
        {"a record cut short", guid, "a description", 50, "its description runs past the end of the record (50 bytes)"},
    };
    const auto damage = [](const std::string& store, const char* id, const std::string& guid,
                           const std::string& description, int length) {
        TGuidDataFile file(tbfile::RealFiles(), store.c_str());
        TStoredGuid record;
        uint8_t bytes[TStoredGuid::kSize];
        record.Serialise(bytes);
        std::memcpy(bytes + 4, guid.data(), guid.size()); // no zero end when it fills the field
        std::memcpy(bytes + 44, description.c_str(), description.size() + 1);
        file.WriteData(id, bytes, length);
        file.Close();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string store = dir.File("s.ydf");
        Import(store, EntriesCsv(2));
        damage(store, "2", c.guid, c.description, c.length);
        const CliResult check = RunCli({"check", store});
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.err.find("the record of ID '2' is damaged: " + std::string(c.why)), std::string::npos)
            << check.err;
        for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
                 {"export", "--json"}, {"list"}, {"show", "2"}, {"find", "entry"}}) {
            args.insert(args.end(), {"--store", store});
            const CliResult r = RunCli(args);
            EXPECT_EQ(r.status, 1) << args[0] << ": " << r.out;
            EXPECT_EQ(r.out, "") << args[0];
            EXPECT_NE(r.err.find("the record of ID '2' in the store file " + store + " is damaged: " + c.why),
                      std::string::npos)
                << r.err;
        }
        EXPECT_EQ(RunCli({"show", "1", "--store", store}).status, 0); // the sound record is still shown
    }
    // Far down a long list (past the first block of output), the damaged
    // record still leaves nothing on standard output.
    TempFolder dir;
    const std::string store = dir.File("s.ydf");
    Import(store, EntriesCsv(2000));
    damage(store, "999", cases[0].guid, "", TStoredGuid::kSize);
    for (const char* command : {"list", "export"}) {
        const CliResult r = RunCli({command, "--json", "--store", store});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.out.size(), 0u) << command;
    }
}

// Standard input is checked as it is read: an endless stream whose first
// line is already wrong is refused at once, not copied aside first.
TEST(StoreEdges, ImportFromAPipeStopsAtItsFirstBadLine)
{
    TempFolder dir;
    const std::string out = RunShell("timeout 20 sh -c \"yes x | '" CLI_PROGRAM "' import - --csv --store '" +
                                     dir.File("s.ydf") + "'\" 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("CSV line 1: the header needs the columns"), std::string::npos) << out;
    EXPECT_NE(out.find("exit 1\n"), std::string::npos) << out;
}

// A close that would compact finds no room for the copy: the change lands
// through an ordinary close, and a later close with room compacts.
TEST(StoreEdges, ACompactionWithoutRoomFallsBackToAnOrdinaryClose)
{
    SmallDisk disk("4m");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string store = disk.File("s.ydf");
    Import(store, EntriesCsv(3100));
    Import(store, EntriesCsv(3100, 1), true); // half of the file is dead now
    const std::int64_t size = SizeOf(store);
    disk.FillUpTo(size / 4);
    const CliResult del = RunCli({"delete", "7", "--store", store}); // dead now outweighs live
    ASSERT_EQ(del.status, 0) << del.err;
    EXPECT_EQ(RunCli({"show", "7", "--store", store}).status, 1);
    EXPECT_EQ(RunCli({"show", "8", "--store", store}).out, "00000008-0001-4000-8000-000000000000\n");
    EXPECT_GE(SizeOf(store), size); // not compacted
    std::filesystem::remove(disk.File("filler"));
    ASSERT_EQ(RunCli({"delete", "9", "--store", store}).status, 0);
    EXPECT_LT(SizeOf(store), size / 2 + 100000); // compacted now
    EXPECT_EQ(RunCli({"check", store}).status, 0);
}

// An import that fails (the disk fills after records were written early)
// leaves the file as long as it was.
TEST(StoreEdges, AFailedImportLeavesTheFileAsLongAsItWas)
{
    SmallDisk disk("80m");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string store = disk.File("s.ydf");
    Import(store, EntriesCsv(2));
    const std::int64_t size = SizeOf(store);
    const std::string before = ReadFileBytes(store);
    const CliResult r = RunCli({"import", "--csv", "-", "--replace", "--store", store}, EntriesCsv(250000));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("There is not enough space on the disk"), std::string::npos) << r.err;
    EXPECT_EQ(SizeOf(store), size);
    EXPECT_EQ(ReadFileBytes(store), before);
}

// A store link is checked where it points: the target's folder must be the
// user's alone, and so must the file; no other user may change any folder or
// link on the way to it.
TEST(StoreEdges, AStoreLinkIsCheckedAtItsTarget)
{
    TempFolder dir;
    const std::string mine = dir.File("mine");
    const std::string shared = dir.File("shared");
    std::filesystem::create_directories(mine);
    std::filesystem::create_directories(shared);
    chmod(mine.c_str(), 0700);
    chmod(shared.c_str(), 0777);
    Import(mine + "/real.ydf", EntriesCsv(1));
    std::filesystem::rename(mine + "/real.ydf", shared + "/s.ydf");
    const std::string link = mine + "/s.ydf";
    std::filesystem::create_symlink(shared + "/s.ydf", link);
    for (const char* command : {"list", "add"}) {
        const CliResult r = RunCli({command, "--store", link});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_NE(r.err.find("the folder " + shared + " is not safe for the store file (the store link " + link +
                             " points into it)"),
                  std::string::npos)
            << r.err;
    }
    // A private folder inside one that others may write: they could rename
    // it and put another in its place. The sticky bit (as on /tmp) stops that.
    const std::string inner = shared + "/inner";
    std::filesystem::create_directories(inner);
    chmod(inner.c_str(), 0700);
    std::filesystem::rename(shared + "/s.ydf", inner + "/s.ydf");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(inner + "/s.ydf", link);
    const CliResult above = RunCli({"list", "--store", link});
    EXPECT_EQ(above.status, 1);
    EXPECT_NE(above.err.find("other users can write to the folder " + shared + " above it"), std::string::npos)
        << above.err;
    chmod(shared.c_str(), 01777);
    EXPECT_EQ(RunCli({"list", "--store", link}).status, 0);
    // A link on the way that sits in a folder others may write: they could
    // put another link in its place, though the target's folders are safe.
    chmod(shared.c_str(), 0777);
    std::filesystem::rename(inner + "/s.ydf", mine + "/real.ydf");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(mine + "/real.ydf", shared + "/hop");
    std::filesystem::create_symlink(shared + "/hop", link);
    const CliResult hop = RunCli({"list", "--store", link});
    EXPECT_EQ(hop.status, 1);
    EXPECT_NE(hop.err.find("other users can write to the folder " + shared + " (it holds the link " + shared +
                           "/hop)"),
              std::string::npos)
        << hop.err;
    std::filesystem::remove(shared + "/hop");
    std::filesystem::rename(mine + "/real.ydf", inner + "/s.ydf");
    std::filesystem::rename(inner + "/s.ydf", shared + "/s.ydf");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(shared + "/s.ydf", link);

    // A file of another user in a folder of one's own.
    chmod(shared.c_str(), 0700);
    if (geteuid() == 0) {
        ASSERT_EQ(chown((shared + "/s.ydf").c_str(), 65534, 65534), 0);
        const CliResult r = RunCli({"list", "--store", link});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("belongs to another user"), std::string::npos) << r.err;
    }
    // A link that points nowhere, and something that is no file, say so.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(dir.File("none"), link);
    CliResult r = RunCli({"add", "--store", link});
    EXPECT_NE(r.err.find("is a symbolic link that points nowhere"), std::string::npos) << r.err;
    ASSERT_EQ(mkfifo((mine + "/fifo").c_str(), 0600), 0);
    r = RunCli({"list", "--store", mine + "/fifo"});
    EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
}

// export -o replaces its file whole or not at all, and never writes through a link.
TEST(StoreEdges, ExportReplacesItsFileWholeAndRefusesLinks)
{
    SmallDisk disk("1m");
    TempFolder dir;
    const std::string store = dir.File("s.ydf");
    Import(store, EntriesCsv(50));
    const std::string other = dir.File("precious.txt");
    WriteFileBytes(other, "keep me");
    const std::string link = dir.File("out.json");
    std::filesystem::create_symlink(other, link);
    CliResult r = RunCli({"export", "--json", "-o", link, "--store", store});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(other), "keep me");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string out = disk.File("backup.json");
    WriteFileBytes(out, "the old backup");
    disk.FillUpTo(1024);
    r = RunCli({"export", "--json", "-o", out, "--store", store});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFileBytes(out), "the old backup");
    const auto left = std::distance(std::filesystem::directory_iterator(disk.File(".")), {});
    EXPECT_EQ(left, 2); // the backup and the filler: no temporary file
    std::filesystem::remove(disk.File("filler"));
    ASSERT_EQ(RunCli({"export", "--json", "-o", out, "--store", store}).status, 0);
    EXPECT_EQ(ReadFileBytes(out), RunCli({"export", "--json", "--store", store}).out);
}

// A holder stopped while it holds the index (a reader reading it, a writer
// rewriting it): neither writers nor readers wait past their --wait, and they
// name it. The bound is loose: the machine may be busy.
TEST(StoreEdges, AStoppedHolderIsWaitedForNoLongerThanAskedAndNamed)
{
    TempFolder dir;
    const std::string store = dir.File("s.ydf");
    Import(store, EntriesCsv(3));
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases{
        {"--index-read", {"add", "--wait", "1", "--store", store}},
        {"--index-write", {"list", "--wait", "1", "--store", store}},
        {"--index-write", {"show", "1", "--wait", "1", "--store", store}}};
    for (const auto& [mode, args] : cases) {
        SCOPED_TRACE(std::string(mode) + " " + args[0]);
        StoreHolder holder(store, mode);
        ASSERT_TRUE(holder.Ready());
        const int pid = holder.Pid();
        kill(pid, SIGSTOP);
        const auto start = std::chrono::steady_clock::now();
        const CliResult r = RunCli(args);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 1);
        EXPECT_LT(seconds, 10.0);
        EXPECT_NE(r.err.find("(process " + std::to_string(pid) + "), which is stopped"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(RunCli({"add", "--store", store}).status, 0);
    EXPECT_EQ(RunCli({"list", "--store", store}).status, 0);
}

// Another program's plain flock on the store (a backup or sync tool) is the
// file being in use: writers and readers give up within their --wait, naming the holder,
// and never waits on it in the kernel. The bound is loose: the machine may be busy.
TEST(StoreEdges, AnotherProgramsFlockIsWaitedForNoLongerThanAskedAndNamed)
{
    TempFolder dir;
    const std::string store = dir.File("s.ydf");
    Import(store, EntriesCsv(1));
    {
        FlockHolder holder(store);
        ASSERT_TRUE(holder.Ready());
        for (const char* command : {"add", "list"}) {
            SCOPED_TRACE(command);
            const auto start = std::chrono::steady_clock::now();
            const CliResult r = RunCli({command, "--wait", "0", "--store", store});
            const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(r.status, 1);
            EXPECT_LT(seconds, 5.0);
            EXPECT_NE(r.err.find("flock (process " + std::to_string(holder.Pid()) + ")"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(RunCli({"add", "--wait", "0", "--store", store}).status, 0);
}

// A data folder whose name is too long is no reason to keep the store in an
// installation's program folder, though the user (root, say) may write there:
// the tool says why it has no store and writes nothing there.
TEST(StoreEdges, AnUnknownDataFolderNeverPutsTheStoreInAnInstallation)
{
    TempFolder root;
    for (const char* folder : {"usr", "usr/bin", "usr/lib", "usr/lib/tallybox"})
        ASSERT_TRUE(std::filesystem::create_directory(root.File(folder)));
    const std::string cli = root.File("usr/bin/tallybox-cli");
    std::filesystem::copy_file(CLI_PROGRAM, cli);
    std::filesystem::permissions(cli, std::filesystem::perms::owner_all);
    const std::string tooLong = "XDG_DATA_HOME=/" + std::string(300, 'd');
    const CliResult r = RunProgram(cli, {"add"}, "", {tooLong});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("longer than 255 characters"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--store"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(root.File("usr/lib/tallybox")));
}

// One true sentence per failure: overlapping records are no sound file, and
// a byte that could steer a terminal never reaches it raw.
TEST(StoreEdges, MessagesSayWhatIsWrong)
{
    TempFolder dir;
    const std::string store = dir.File("s.ydf");
    Import(store, EntriesCsv(2));
    std::string bytes = ReadFileBytes(store);
    bytes.replace(372 + 8, 4, bytes.substr(356 + 8, 4)); // the second record where the first lies
    WriteFileBytes(store, bytes);
    CliResult r = RunCli({"check", store});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("two of its records overlap"), std::string::npos) << r.err;

    r = RunCli({"form", "\x9b" "2J"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find('\x9b'), std::string::npos);
    EXPECT_NE(r.err.find("\\x9b2J"), std::string::npos) << r.err;
}

// An import killed after it wrote records early leaves bytes that no state of
// the file holds: the next writer cuts them off.
TEST(StoreEdges, WhatAKilledWriterLeftIsCutByTheNextOne)
{
    TempFolder dir;
    const std::string store = dir.File("s.ydf");
    Import(store, EntriesCsv(2));
    const std::int64_t size = SizeOf(store);
    WriteFileBytes(store, ReadFileBytes(store) + std::string(1 << 20, '\x5a'));
    EXPECT_EQ(RunCli({"list", "--store", store}).status, 0); // a reader changes nothing
    EXPECT_EQ(SizeOf(store), size + (1 << 20));
    ASSERT_EQ(RunCli({"add", "--id", "3", "--store", store}).status, 0);
    EXPECT_EQ(SizeOf(store), size + 348);
    const std::string listed = RunCli({"list", "--store", store}).out;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
    EXPECT_EQ(RunCli({"check", store}).status, 0);
}

} // namespace
