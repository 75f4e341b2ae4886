// The file layer over POSIX: sharing between opens, dispositions, what it
// refuses to open, error numbers, and the calls compaction relies on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "YdfBytes.h"
#include "platform/file/FileLayer.h"

namespace {

using namespace tbfile;

// One file layer over the real file system, shared by every test in this file.
FileLayer& files = RealFiles();

OpenResult Open(const std::string& path, uint32_t access, uint32_t share, int32_t disposition)
{
    return files.Open(path, access, share, disposition);
}

struct ShareCase {
    uint32_t firstAccess, firstShare, secondAccess, secondShare;
    bool allowed;
};

// A second open succeeds only when each open's access lies within the other's share. In the second
// case the reader shares writing and the writer shares reading, so both opens stand. In the third
// case the reader shares only reading while the first open holds write access, so it is refused
// with error 32.
TEST(FileLayer, SharingFollowsAccessAndShareOfEveryOpen)
{
    const uint32_t R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    const std::vector<ShareCase> cases = {
        {R | W, SR, R | W, SR, false},        // a second writer
        {R | W, SR, R, SR | SW, true},        // a reader that tolerates the writer
        {R | W, SR, R, SR, false},            // a reader that refuses writers
        {R | W, 0, R, SR | SW, false},        // the first refuses all sharing
        {R, SR, R, SR, true},                 // two readers
        {R, SR, R | W, SR | SW, false},       // a writer where writing is not shared
        {R | W, SR | SW, R | W, SR | SW, true},  // both share everything
    };
    TempFolder dir;
    std::string path = dir.File("f");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess
                                        << "/" << c.secondShare);
        // Both results are destroyed at the end of each iteration, so every case starts with the
        // file held by no one; OPEN_ALWAYS creates the file on the first pass.
        OpenResult first = Open(path.c_str(), c.firstAccess, c.firstShare, OPEN_ALWAYS);
        ASSERT_TRUE(first.file);
        OpenResult second = Open(path.c_str(), c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second.file != nullptr, c.allowed);
        if (!c.allowed)
            EXPECT_EQ(second.error, 32);
    }
}

TEST(FileLayer, SharingHoldsAcrossProcesses)
{
    TempFolder dir;
    std::string path = dir.File("f");
    OpenResult first = Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
    ASSERT_TRUE(first.file);
    // The child ends with _exit so that it runs no destructors, in particular not TempFolder's,
    // which would remove the folder the parent still uses.
    pid_t child = fork();
    if (child == 0) {
        OpenResult second = Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
        // The refusal names the process that holds the file.
        _exit(!second.file && second.error == 32 && second.holder == int(getppid()) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(files.ProcessName(int(getpid())).empty());
}

TEST(FileLayer, DispositionsReportWhetherTheFileExisted)
{
    TempFolder dir;
    std::string path = dir.File("f");
    const uint32_t RW = GENERIC_READ | GENERIC_WRITE;
    OpenResult r = Open(path.c_str(), RW, 0, OPEN_EXISTING);
    EXPECT_EQ(r.error, 2);
    r = Open(path.c_str(), RW, 0, OPEN_ALWAYS);
    EXPECT_FALSE(r.existed);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.file->WriteAt("hello", 5, 0).value, 5);
    // Each handle is dropped before the next open: these opens share nothing, so a handle still
    // held would turn the next open away.
    r.file.reset();
    struct stat st {};
    stat(path.c_str(), &st);
    // A file the layer creates gets mode 0600, readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    r = Open(path.c_str(), RW, 0, OPEN_ALWAYS);
    EXPECT_TRUE(r.existed);
    // OPEN_ALWAYS and CREATE_ALWAYS on an existing file both succeed yet report 183. CREATE_ALWAYS
    // also truncates the file to 0 bytes, while CREATE_NEW refuses with 80.
    EXPECT_EQ(r.error, 183);
    EXPECT_EQ(r.file->Size().value, 5);
    r.file.reset();
    r = Open(path.c_str(), RW, 0, CREATE_NEW);
    EXPECT_EQ(r.error, 80);
    r = Open(path.c_str(), RW, 0, CREATE_ALWAYS);
    EXPECT_EQ(r.error, 183);
    EXPECT_EQ(r.file->Size().value, 0);
    r.file.reset();
    r = Open(dir.File("missing/f").c_str(), RW, 0, OPEN_ALWAYS);
    EXPECT_EQ(r.error, 3);
    r = Open("", RW, 0, OPEN_ALWAYS);
    EXPECT_FALSE(r.file);
}

TEST(FileLayer, OnlyRegularFilesAreOpenedAndLinksAreNeverFollowed)
{
    TempFolder dir;
    std::string target = dir.File("target");
    WriteAll(target, {1, 2, 3});
    std::filesystem::create_symlink(target, dir.File("link"));
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const uint32_t RW = GENERIC_READ | GENERIC_WRITE;
    for (const char* name : {"link", "fifo"}) {
        SCOPED_TRACE(name);
        for (int32_t disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS}) {
            // Every disposition is refused with 5, CREATE_ALWAYS included, so the link's target
            // keeps its three bytes, as checked after the loop. A plain blocking open of a FIFO
            // would wait for the other end and hang the test.
            OpenResult r = Open(dir.File(name), RW, 0, disposition);  // a FIFO must not block
            EXPECT_FALSE(r.file);
            EXPECT_EQ(r.error, 5);
        }
        EXPECT_EQ(files.Open(dir.File(name), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING).error, 5);
    }
    EXPECT_EQ(ReadAll(target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(files.Inspect(dir.File("link")).kind, PathKind::Link);
    EXPECT_EQ(files.Inspect(dir.File("fifo")).kind, PathKind::Other);
    EXPECT_EQ(files.Inspect(target).kind, PathKind::Regular);
    // canonical resolves every link in the path, so the comparison holds even if the temporary
    // folder itself is reached through one.
    EXPECT_EQ(files.Resolve(dir.File("link")).value, std::filesystem::canonical(target).string());
}

TEST(FileLayer, TemporaryFilesRenamesAndRemovals)
{
    TempFolder dir;
    std::string temp;
    auto made = files.CreateTemp(dir.Path(), "YDF", &temp);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(temp.rfind(dir.Path() + "/YDF", 0), 0u);
    made.value->WriteAt("data", 4, 0);
    auto id = made.value->Id().value;
    made.value.reset();
    EXPECT_EQ(files.Rename(temp, dir.File("copy")), 0);
    // The renamed file keeps the Id the temporary file had, so Rename moved that file rather than
    // copying it.
    EXPECT_EQ(files.Inspect(dir.File("copy")).id, id);
    EXPECT_EQ(ReadAll(dir.File("copy")), (std::vector<uint8_t>{'d', 'a', 't', 'a'}));
    EXPECT_EQ(files.SyncFolder(dir.Path()), 0);
    EXPECT_EQ(files.List(dir.Path()).value, std::vector<std::string>{"copy"});
    EXPECT_EQ(files.Remove(dir.File("copy")), 0);
    // Removing a name that is already gone reports 2, as does creating a temporary file in a
    // folder that does not exist.
    EXPECT_EQ(files.Remove(dir.File("copy")), 2);
    EXPECT_EQ(files.CreateTemp(dir.File("none"), "YDF", &temp).error, 2);
}

TEST(FileLayer, ErrorNumbersAndTexts)
{
    EXPECT_EQ(FromErrno(ENOENT), 2);
    EXPECT_EQ(FromErrno(EACCES), 5);
    EXPECT_EQ(FromErrno(ENOSPC), 112);
    EXPECT_EQ(FromErrno(EIO), 1117);
    EXPECT_EQ(ErrorText(32), "The file is in use by another program.");
    // Codes that ErrorText does not know still get a text, with the number in it.
    EXPECT_EQ(ErrorText(99999), "Unknown error 99999.");
    // Folders on ordinary disks and virtual file systems are fixed drives.
    EXPECT_EQ(files.DriveTypeOf("/proc/self"), DriveType::Fixed);
    EXPECT_EQ(files.DriveTypeOf(std::filesystem::temp_directory_path()), DriveType::Fixed);
}

}  // namespace
