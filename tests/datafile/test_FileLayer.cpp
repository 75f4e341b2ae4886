// The file layer: sharing between opens, dispositions, error numbers, the
// fault hook, and the helpers compaction relies on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempFolder.h"
#include "platform/file/FaultInjection.h"
#include "platform/file/FileLayer.h"

namespace {

using namespace tbfile;

struct ShareCase {
    uint32_t firstAccess, firstShare, secondAccess, secondShare;
    bool allowed;
};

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
        OpenResult first = Open(path.c_str(), c.firstAccess, c.firstShare, OPEN_ALWAYS);
        ASSERT_NE(first.handle, kInvalidHandle);
        OpenResult second = Open(path.c_str(), c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second.handle != kInvalidHandle, c.allowed);
        if (!c.allowed)
            EXPECT_EQ(second.error, 32);
        Close(second.handle);
        Close(first.handle);
    }
}

TEST(FileLayer, SharingHoldsAcrossProcesses)
{
    TempFolder dir;
    std::string path = dir.File("f");
    OpenResult first = Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
    ASSERT_NE(first.handle, kInvalidHandle);
    pid_t child = fork();
    if (child == 0) {
        OpenResult second = Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
        _exit(second.handle == kInvalidHandle && second.error == 32 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Close(first.handle);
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
    EXPECT_EQ(WriteAt(r.handle, "hello", 5, 0), 5);
    Close(r.handle);
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    r = Open(path.c_str(), RW, 0, OPEN_ALWAYS);
    EXPECT_TRUE(r.existed);
    EXPECT_EQ(r.error, 183);
    EXPECT_EQ(Size(r.handle), 5);
    Close(r.handle);
    r = Open(path.c_str(), RW, 0, CREATE_NEW);
    EXPECT_EQ(r.error, 80);
    r = Open(path.c_str(), RW, 0, CREATE_ALWAYS);
    EXPECT_EQ(r.error, 183);
    EXPECT_EQ(Size(r.handle), 0);
    Close(r.handle);
    r = Open(dir.File("missing/f").c_str(), RW, 0, OPEN_ALWAYS);
    EXPECT_EQ(r.error, 3);
    r = Open("", RW, 0, OPEN_ALWAYS);
    EXPECT_EQ(r.handle, kInvalidHandle);
}

TEST(FileLayer, TheFaultHookFailsExactlyTheChosenOperation)
{
    TempFolder dir;
    OpenResult r = Open(dir.File("f").c_str(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
    ArmFault(FaultOp::Write, 2, FaultKind::ShortWrite);
    EXPECT_EQ(WriteAt(r.handle, "abcd", 4, 0), 4);
    EXPECT_EQ(WriteAt(r.handle, "efgh", 4, 4), 2);  // half of it
    EXPECT_EQ(LastError(), 112);
    EXPECT_TRUE(Flush(r.handle));  // flushes are not counted as writes
    EXPECT_EQ(WriteAt(r.handle, "ijkl", 4, 8), 4);
    EXPECT_EQ(CountedOperations(), 3);
    ArmFault(FaultOp::Flush, 1, FaultKind::IoError);
    EXPECT_FALSE(Flush(r.handle));
    EXPECT_EQ(LastError(), 1117);
    ArmFault(FaultOp::Any, 1, FaultKind::DiskFull);
    EXPECT_EQ(WriteAt(r.handle, "x", 1, 0), -1);
    EXPECT_EQ(LastError(), 112);
    DisarmFault();
    char buf[12] = {};
    EXPECT_EQ(ReadAt(r.handle, buf, 12, 0), 12);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    Close(r.handle);
}

TEST(FileLayer, TemporaryFilesCopiesAndRenames)
{
    TempFolder dir;
    std::string temp;
    Handle h = MakeTempFile(dir.Path(), "YDF", &temp);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(temp.rfind(dir.Path() + "/YDF", 0), 0u);
    WriteAt(h, "data", 4, 0);
    Close(h);
    EXPECT_TRUE(CopyFile(temp.c_str(), dir.File("copy").c_str()));
    EXPECT_EQ(ReadAll(dir.File("copy")), (std::vector<uint8_t>{'d', 'a', 't', 'a'}));
    EXPECT_TRUE(RenameFile(temp.c_str(), dir.File("copy").c_str()));
    EXPECT_TRUE(FlushFolder(dir.Path()));
    EXPECT_TRUE(DeleteFile(dir.File("copy").c_str()));
    EXPECT_FALSE(DeleteFile(dir.File("copy").c_str()));
    EXPECT_EQ(LastError(), 2);
    EXPECT_EQ(MakeTempFile(dir.File("none"), "YDF", &temp), kInvalidHandle);
    EXPECT_EQ(LastError(), 2);
}

TEST(FileLayer, ErrorNumbersAndTexts)
{
    EXPECT_EQ(FromErrno(ENOENT), 2);
    EXPECT_EQ(FromErrno(EACCES), 5);
    EXPECT_EQ(FromErrno(ENOSPC), 112);
    EXPECT_EQ(FromErrno(EIO), 1117);
    EXPECT_EQ(ErrorText(32), "The file is in use by another program.");
    EXPECT_EQ(ErrorText(99999), "Unknown error 99999.");
    // Folders on ordinary disks and virtual file systems are fixed drives.
    EXPECT_EQ(DriveTypeOf("/proc/self"), DriveType::Fixed);
    EXPECT_EQ(DriveTypeOf(std::filesystem::temp_directory_path().c_str()), DriveType::Fixed);
}

}  // namespace
