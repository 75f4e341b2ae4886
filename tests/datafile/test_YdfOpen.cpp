// Opening and creating: key types, dispositions, access, sharing, and the
// error codes and texts of failed opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "YdfBytes.h"
#include "datafile/Guiddatafile.h"
#include "datafile/Ydf.h"
#include "FaultyFiles.h"

namespace {

// Runs f and returns the code of the CYdfException it throws, copying the exception's text into
// *text when a pointer is given; -1 means nothing was thrown, and exceptions of any other type
// pass through to the test.
int CodeOf(const std::function<void()>& f, std::string* text = nullptr)
{
    try {
        f();
    } catch (const CYdfException& e) {
        if (text)
            *text = e.Text();
        return e.Code();
    }
    return -1;
}

// Each test gets a fresh temporary folder and a path inside it that does not yet exist, so
// dispositions and leftover files can be checked against an empty folder.
class YdfOpen : public testing::Test {
protected:
    TempFolder dir;
    std::string path = dir.File("data.ydf");
};

TEST_F(YdfOpen, KeyTypeMustMatchUnlessZeroIsAsked)
{
    {
        CYdf f(tbfile::RealFiles(), path.c_str(), 5, OPEN_ALWAYS, kRW);
        f.WriteInt("a key of up to thirty-one chars", 7);
    }
    auto before = ReadAll(path);
    std::string text;
    // The file was made with key type 5, so asking for 3 fails with code 3 before anything is
    // written; the byte comparison below proves the file was left alone.
    EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_ALWAYS, kRW); }, &text), 3);
    EXPECT_EQ(text, "The index key type does not match");
    EXPECT_EQ(ReadAll(path), before);

    // The failed construction let go of its handle: an exclusive open works.
    CYdf any(tbfile::RealFiles(), path.c_str(), 0, OPEN_EXISTING, kRW);
    // Key type 0 takes whatever type the file holds, here the 5 written above.
    EXPECT_EQ(any.KeyType(), 5);
    EXPECT_EQ(any.ReadInt("A KEY OF UP TO THIRTY-ONE CHARS", 0), 7);
    // The same key type that took the thirty-one-character key refuses a thirty-two-character one
    // with code 3.
    EXPECT_EQ(CodeOf([&] { any.WriteInt("a key of thirty-two characters!!", 1); }), 3);
}

TEST_F(YdfOpen, ALongPathOpensThatFileAndNoShorterName)
{
    // Nested folders give a path of well over 255 characters.
    std::string folder = dir.File("");
    // Six levels of 50 letters plus a slash add 306 characters, so the path passes 300 whatever
    // the temporary folder's own length.
    for (int i = 0; i < 6; ++i) {
        folder += std::string(50, char('a' + i)) + "/";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    const std::string longPath = folder + "StoredGuids.ydf";
    ASSERT_GT(longPath.size(), 300u);
    {
        TGuidDataFile f(tbfile::RealFiles(), longPath.c_str());
        f.WriteInt("~cbxndx", 4);
        f.Close();
    }
    EXPECT_FALSE(ReadAll(longPath).empty());
    // No file may exist under the first 255 characters of the path, which a name cut to that
    // length would create.
    EXPECT_NE(access(longPath.substr(0, 255).c_str(), F_OK), 0) << "a file under a shortened name";
    TGuidDataFile again(tbfile::RealFiles(), longPath.c_str());
    EXPECT_EQ(again.ReadInt("~cbxndx", 0), 4);
}

TEST_F(YdfOpen, AnEmptyFileIsRefused)
{
    WriteAll(path, {});
    // OPEN_ALWAYS does not turn a zero-byte file into a new one: it fails with code 3 and the file
    // stays empty.
    EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_ALWAYS, kRW); }), 3);
    EXPECT_EQ(ReadAll(path).size(), 0u);
    std::string text;
    CodeOf([&] { CYdf f(tbfile::RealFiles(), path.c_str(), 0, OPEN_ALWAYS, kRW); }, &text);
    EXPECT_NE(text.find("damaged"), std::string::npos) << text;
}

TEST_F(YdfOpen, DispositionsNeverOverwriteAnExistingFile)
{
    {
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, CREATE_NEW, kRW);
        f.WriteInt("a", 1);
    }
    auto before = ReadAll(path);
    EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), path.c_str(), 3, CREATE_NEW, kRW); }), 80);
    for (int32_t disposition : {OPEN_EXISTING, OPEN_ALWAYS}) {
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, disposition, kRW);
        EXPECT_EQ(f.ReadInt("a", 0), 1);
        f.Close();
        EXPECT_EQ(ReadAll(path), before);
    }
    // Truncating dispositions ask for an empty file and get a new one.
    {
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, TRUNCATE_EXISTING, kRW);
        EXPECT_EQ(f.EntryCount(), 0);
    }
    // A truncated file is rebuilt as new: a 356-byte header plus 1024 index slots of 16 bytes,
    // 16740 bytes in all.
    EXPECT_EQ(ReadAll(path).size(), 356u + 1024u * 16u);
}

TEST_F(YdfOpen, FailedOpensCarryTheSystemCodeAndText)
{
    std::string text;
    EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), dir.File("none.ydf").c_str(), 3, OPEN_EXISTING, kRW); }, &text), 2);
    EXPECT_EQ(text, "The file cannot be found.");
    EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), dir.File("no/such/dir.ydf").c_str(), 3, OPEN_ALWAYS, kRW); }), 3);
    // Opening the folder itself gives code 5, unlike the missing parent folder above, which gives
    // 3.
    EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), dir.Path().c_str(), 3, OPEN_ALWAYS, kRW); }), 5);
    EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), path.c_str(), 11, OPEN_ALWAYS, kRW); }), 3);
    // A new file needs a key type; nothing is left behind.
    EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), path.c_str(), 0, OPEN_ALWAYS, kRW); }), 3);
    // None of the failed opens above may leave a file behind, not even the ones that used
    // OPEN_ALWAYS.
    EXPECT_TRUE(dir.Names().empty());
    CYdfException e = PreparedException();
    // The file name stored in the exception is the path cut to 127 characters.
    EXPECT_EQ(std::string(e.FileName()), path.substr(0, 127));
}

TEST_F(YdfOpen, ASecondWriterIsRefusedWithASharingViolation)
{
    TGuidDataFile store(tbfile::RealFiles(), path.c_str());
    store.WriteInt("~cbxndx", 3);
    std::string text;
    // A second writer in the same process is refused too, and the message names this process by
    // its pid.
    EXPECT_EQ(CodeOf([&] { TGuidDataFile second(tbfile::RealFiles(), path.c_str()); }, &text), 32);
    EXPECT_EQ(text, "The file is in use by another program. It is held by this program (process " +
                        std::to_string(getpid()) + ").");
    // A reader that lets others write may look at it; one that does not may not.
    EXPECT_EQ(CodeOf([&] {
                  // This reader denies writers, so it cannot open the file while the store holds
                  // it for writing.
                  CYdf r(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, int32_t(GENERIC_READ | FILE_SHARE_READ));
              }),
              32);
    {
        CYdf reader(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, int32_t(GENERIC_READ | FILE_SHARE_READ | FILE_SHARE_WRITE));
        EXPECT_TRUE(reader.IsOpen());
        // Another program holding the file for reading keeps the store file from
        // being reopened for writing only when it denies writers; this one does not.
    }
    store.Close();
    TGuidDataFile again(tbfile::RealFiles(), path.c_str());
    EXPECT_EQ(again.ReadInt("~cbxndx", 0), 3);
}

TEST_F(YdfOpen, ReadOnlyOpensRefuseWritesAndLeaveTheFileAlone)
{
    {
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_ALWAYS, kRW);
        f.WriteInt("a", 1);
    }
    auto before = ReadAll(path);
    {
        CYdf r(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, int32_t(GENERIC_READ | FILE_SHARE_READ));
        // A write on a read-only handle fails with code 5, while a delete only reports false.
        EXPECT_EQ(CodeOf([&] { r.WriteInt("b", 2); }), 5);
        EXPECT_FALSE(r.DeleteData("a"));
        EXPECT_EQ(r.ReadInt("a", 0), 1);
    }
    EXPECT_EQ(ReadAll(path), before);
}

// Writes 1100 distinct three-letter keys, more than the 1024 index slots of a new file; for
// example i = 700 gives "BAy" (700/676 = 1, 700/26 = 26 so 26%26 = 0, 700%26 = 24).
void GrowIndex(CYdf& f)
{
    char key[4] = "AAA";
    for (int i = 0; i < 1100; ++i) {  // past the capacity: close compacts
        key[0] = char('A' + i / 676 % 26), key[1] = char('A' + i / 26 % 26), key[2] = char('a' + i % 26);
        f.WriteInt(key, i);
    }
}

TEST_F(YdfOpen, CloseReportsWhatTheDestructorSwallows)
{
    {
        CYdf f(tbfile::RealFiles(), path.c_str(), 2, OPEN_ALWAYS, kRW);
        f.WriteInt("old", 1);
    }
    auto before = ReadAll(path);
    tbtest::FaultyFiles faulty(tbfile::RealFiles());
    ydf::OpenOptions options;
    for (bool viaClose : {true, false}) {
        // Made with new so that the second pass can fail inside the destructor rather than in
        // Close.
        auto* f = new CYdf(faulty, path.c_str(), 2, OPEN_EXISTING, kRW, options);
        GrowIndex(*f);
        // The disk-full failure is armed only after the writes, so it hits the writes the close
        // makes.
        faulty.Arm(tbtest::FaultOp::Write, 1, tbtest::FaultKind::DiskFull);
        if (viaClose) {
            std::string text;
            EXPECT_EQ(CodeOf([&] { f->Close(); }, &text), 112);
            EXPECT_EQ(text, "There is not enough space on the disk. The file keeps the state of its last close.");
            EXPECT_FALSE(f->IsOpen());
        }
        // In the second pass the destructor meets the same failure and must not throw.
        delete f;  // after a failed Close, or swallowing the same failure
        faulty.Disarm();
        // Header and index are those of the last close; no temporary file is left.
        auto after = ReadAll(path);
        // The old bytes must be a prefix of the new file: records appended before the failure may
        // remain, but header and index are unchanged.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        // Only data.ydf remains, so the compaction's temporary file was removed after the failure.
        EXPECT_EQ(dir.Names().size(), 1u);
        CYdf g(tbfile::RealFiles(), path.c_str(), 2, OPEN_EXISTING, kRW);
        EXPECT_EQ(g.EntryCount(), 1);
        EXPECT_EQ(g.ReadInt("old", 0), 1);
    }
}

}  // namespace

namespace {

TEST_F(YdfOpen, AWriterWaitsForAnotherProgramAndIsToldWhoHoldsTheFile)
{
    { TGuidDataFile create(tbfile::RealFiles(), path.c_str()); }
    int ready[2];
    // The pipe makes the parent wait until the child holds the store and has written its record.
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        TGuidDataFile held(tbfile::RealFiles(), path.c_str());
        held.WriteInt("held", 1);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        // The child keeps the file for 400 ms, long enough for the refused open and the start of
        // the waiting one.
        usleep(400 * 1000);
        held.Close();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    std::string text;
    // Without a wait the open fails at once with code 32, and the text names the test program and
    // the child's pid.
    EXPECT_EQ(CodeOf([&] { TGuidDataFile refused(tbfile::RealFiles(), path.c_str()); }, &text), 32);
    EXPECT_NE(text.find("It is held by datafile_tests (process " + std::to_string(holder) + ")."), std::string::npos)
        << text;
    ydf::OpenOptions waiting;
    // Gives the open up to 20 seconds to wait for the lock instead of failing.
    waiting.lockWaitMs = 20000;
    auto start = std::chrono::steady_clock::now();
    CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, int32_t(GENERIC_READ | GENERIC_WRITE | FILE_SHARE_READ), waiting);
    // More than 100 ms passed, so the open waited for the child to close rather than getting in
    // early.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(f.ReadInt("held", 0), 1);  // what the other program closed with
    // Reaps the child so no zombie outlives the test.
    waitpid(holder, nullptr, 0);
}

TEST_F(YdfOpen, ASymbolicallyLinkedStoreStaysALinkThroughCompaction)
{
    TempFolder synced;
    std::string target = synced.File("real.ydf");
    { CYdf f(tbfile::RealFiles(), target.c_str(), 3, CREATE_NEW, kRW); }
    std::filesystem::create_symlink(target, path);
    {
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_ALWAYS, kRW);
        for (int i = 0; i < 1100; ++i)  // the index grows: the close compacts
            f.WriteInt(std::to_string(i).c_str(), i);
        f.Close();
    }
    // Compaction rewrote the file behind the link and kept the link itself.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"data.ydf"});  // no temporary file here
    // The target's folder has no temporary file left either, so the compaction's temporary file
    // was cleaned up.
    EXPECT_EQ(synced.Names(), std::vector<std::string>{"real.ydf"});
    CYdf f(tbfile::RealFiles(), target.c_str(), 3, OPEN_EXISTING, kRW);
    EXPECT_EQ(f.EntryCount(), 1100);
    // The index grew from the 1024 slots of a new file to 1280 to hold 1100 keys.
    EXPECT_EQ(f.Capacity(), 1280);
}

TEST_F(YdfOpen, AnythingButARegularFileIsRefusedAtOnce)
{
    // A FIFO at the path is refused with code 5 for every disposition, for readers and writers
    // alike.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    for (int32_t disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS}) {
        EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), path.c_str(), 3, disposition, kRW); }), 5);
        EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), path.c_str(), 3, disposition, int32_t(GENERIC_READ)); }), 5);
    }
    // A folder keeps the number the data file gives it, and says what it is.
    std::string text;
    EXPECT_EQ(CodeOf([&] { CYdf f(tbfile::RealFiles(), dir.Path().c_str(), 3, OPEN_ALWAYS, kRW); }, &text), 5);
    EXPECT_EQ(text, "Is a directory.");
}

TEST_F(YdfOpen, StaleTemporaryFilesOfTheFileGoWhenItIsNextOpenedForWriting)
{
    { TGuidDataFile create(tbfile::RealFiles(), path.c_str()); }
    // Left by a compaction cut short: named after its own inode number.
    WriteAll(path + "-YDFx", {1, 2, 3});
    struct stat st {};
    ASSERT_EQ(stat((path + "-YDFx").c_str(), &st), 0);
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(st.st_ino));
    // Renaming the file to "-YDF" followed by its own inode number in hex is what marks it as a
    // leftover of this store.
    ASSERT_EQ(rename((path + "-YDFx").c_str(), (path + "-YDF" + hex).c_str()), 0);
    WriteAll(path + "-YDFbackup", {1});                // the user's own, whatever its name
    WriteAll(dir.File("other.ydf-YDFa1b2c3"), {1});     // another file's
    WriteAll(dir.File("YDFa1b2c3"), {1});               // nobody's that we know
    // The suffix is a time in seconds, as the recent name below shows; this one is long past,
    // while the recent one must survive.
    WriteAll(path + "-journal-set-aside-1000000000", {1});  // set aside long ago
    const std::string recent = "data.ydf-journal-set-aside-" + std::to_string(long(std::time(nullptr)));
    WriteAll(dir.File(recent), {1});
    { CYdf reader(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, int32_t(GENERIC_READ | FILE_SHARE_READ | FILE_SHARE_WRITE)); }
    // A reader removes nothing: all seven names are still there.
    EXPECT_EQ(dir.Names().size(), 7u);
    { TGuidDataFile writer(tbfile::RealFiles(), path.c_str()); }
    auto names = dir.Names();
    std::sort(names.begin(), names.end());
    // The writer removed only the inode-named temporary file and the old set-aside journal; a name
    // that merely resembles one, or belongs to another file, stays.
    std::vector<std::string> kept{"YDFa1b2c3", "data.ydf", "data.ydf-YDFbackup", recent, "other.ydf-YDFa1b2c3"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names, kept);
}

TEST_F(YdfOpen, AbandonClosesWithoutWriting)
{
    { TGuidDataFile create(tbfile::RealFiles(), path.c_str()); }
    const auto before = ReadAll(path);
    TGuidDataFile f(tbfile::RealFiles(), path.c_str());
    f.WriteInt("gone", 1);
    // Abandon closes without writing, so the record written before it never reaches the disk.
    f.Abandon();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(ReadAll(path), before);
}

}  // namespace
