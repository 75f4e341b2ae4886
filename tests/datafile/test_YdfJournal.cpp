// The journal that protects the in-place write of header and index: a write
// torn by a crash is completed on the next open, a broken journal is ignored.
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

#include "YdfBytes.h"
#include "datafile/Ydf.h"
#include "FaultyFiles.h"

namespace {

using Model = std::map<std::string, std::vector<uint8_t>>;

constexpr int32_t kReadOnly = int32_t(GENERIC_READ | FILE_SHARE_READ);

std::vector<uint8_t> Value(int key, int version)
{
    std::vector<uint8_t> v(size_t(4 + (key + version) % 30));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(key * 5 + version * 11 + int(i));
    return v;
}

Model Records(const std::string& path, int32_t access)
{
    CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, access);
    Model m;
    char key[8];
    f.KeyCursor = 0;
    while (f.GetNextKey(key, 8)) {
        std::vector<uint8_t> v(64);
        v.resize(size_t(f.ReadData(key, v.data(), 64)));
        m[key] = v;
    }
    return m;
}

// A file of 1000 records whose next session is cut short in the middle of its
// in-place index write, with nothing put back (the disk is gone): the first
// half of the file's index is new, the rest old, and the journal is complete.
struct TornWrite {
    TempFolder dir;
    std::string path = dir.File("torn.ydf");
    std::string journal = path + "-journal";
    Model before, after;
    std::vector<uint8_t> beforeBytes;

    TornWrite()
    {
        {
            CYdf f(tbfile::RealFiles(), path.c_str(), 3, CREATE_NEW, kRW);
            for (int i = 0; i < 1000; ++i) {
                f.WriteData(NumberedKey(i).c_str(), Value(i, 0).data(), int32_t(Value(i, 0).size()));
                before[NumberedKey(i)] = Value(i, 0);
            }
        }
        beforeBytes = ReadAll(path);
        after = before;
        tbtest::FaultyFiles faulty(tbfile::RealFiles());
        ydf::OpenOptions options;
        CYdf f(faulty, path.c_str(), 3, OPEN_EXISTING, kRW, options);
        f.DeleteData(NumberedKey(0).c_str());  // shifts every entry: old and new halves disagree
        after.erase(NumberedKey(0));
        for (int i : {10, 500, 999, 1500}) {
            f.WriteData(NumberedKey(i).c_str(), Value(i, 1).data(), int32_t(Value(i, 1).size()));
            after[NumberedKey(i)] = Value(i, 1);
        }
        // Writes of the close: the new records, the journal, then the index in place.
        faulty.Arm(tbtest::FaultOp::Write, 3, tbtest::FaultKind::ShortWrite, true);
        try {
            f.Close();
            ADD_FAILURE() << "the close did not fail";
        } catch (const CYdfException& e) {
            EXPECT_NE(std::string(e.Text()).find("completed when the file is next opened"), std::string::npos)
                << e.Text();
        }
        EXPECT_TRUE(faulty.Fired());
    }
};

TEST(YdfJournal, TornIndexWriteIsCompletedOnTheNextOpen)
{
    TornWrite t;
    ASSERT_TRUE(std::filesystem::exists(t.journal));
    {
        // Without the journal the file is damaged.
        std::string copy = t.dir.File("copy.ydf");
        WriteAll(copy, ReadAll(t.path));
        EXPECT_THROW(CYdf(tbfile::RealFiles(), copy.c_str(), 3, OPEN_EXISTING, kRW), CYdfException);
    }
    EXPECT_EQ(Records(t.path, kRW), t.after);
    EXPECT_FALSE(std::filesystem::exists(t.journal));
    EXPECT_EQ(Records(t.path, kRW), t.after);  // the repair is on disk
}

TEST(YdfJournal, ReaderUsesTheJournalWithoutTouchingTheDisk)
{
    TornWrite t;
    const auto fileBytes = ReadAll(t.path);
    const auto journalBytes = ReadAll(t.journal);
    EXPECT_EQ(Records(t.path, kReadOnly), t.after);
    EXPECT_EQ(ReadAll(t.path), fileBytes);
    EXPECT_EQ(ReadAll(t.journal), journalBytes);
}

TEST(YdfJournal, BrokenJournalMeansTheWriteNeverBegan)
{
    std::vector<uint8_t> complete;
    std::vector<uint8_t> beforeBytes;
    Model before;
    {
        TornWrite t;
        complete = ReadAll(t.journal);
        beforeBytes = t.beforeBytes;
        before = t.before;
    }
    auto cut = [&](size_t n) { return std::vector<uint8_t>(complete.begin(), complete.begin() + long(n)); };
    auto flipped = [&](size_t at) {
        auto j = complete;
        j[at] ^= 0x40;
        return j;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> journal;
    } cases[] = {
        {"empty", {}},
        {"cut in the length", cut(10)},
        {"cut in the image", cut(complete.size() / 2)},
        {"checksum missing a byte", cut(complete.size() - 1)},
        {"wrong magic", flipped(0)},
        {"image byte changed", flipped(complete.size() / 2)},
        {"length changed", flipped(8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        std::string path = dir.File("old.ydf");
        WriteAll(path, beforeBytes);
        WriteAll(path + "-journal", c.journal);
        // A reader ignores it and leaves it; a writer removes it.
        EXPECT_EQ(Records(path, kReadOnly), before);
        EXPECT_EQ(ReadAll(path + "-journal"), c.journal);
        EXPECT_EQ(Records(path, kRW), before);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"old.ydf"});
        EXPECT_EQ(ReadAll(path), beforeBytes);
    }
}

TEST(YdfJournal, EmptyingAFileDropsItsJournal)
{
    TornWrite t;
    { CYdf f(tbfile::RealFiles(), t.path.c_str(), 3, CREATE_ALWAYS, kRW); }
    EXPECT_FALSE(std::filesystem::exists(t.journal));
    EXPECT_TRUE(Records(t.path, kRW).empty());
}

TEST(YdfJournal, NormalCloseLeavesNoJournal)
{
    TempFolder dir;
    std::string path = dir.File("plain.ydf");
    for (int session = 0; session < 2; ++session) {
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_ALWAYS, kRW);
        f.WriteInt("a", session);
        f.Close();
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"plain.ydf"});
    }
    EXPECT_EQ(Records(path, kRW).size(), 1u);
}

}  // namespace

namespace {

// Journals that belong to another file state: beside each the file keeps its
// bytes, and the journal is moved aside with a message, never applied.
TEST(YdfJournal, JournalsOfAnotherStateAreNeverApplied)
{
    TornWrite t;
    const auto journalBytes = ReadAll(t.journal);
    TempFolder other;
    std::string victim = other.File("victim");
    WriteAll(victim, {'k', 'e', 'e', 'p'});
    const struct {
        const char* what;
        bool sameFile;  // the file keeps the journal's inode
        void (*plant)(const std::string& journal, const std::vector<uint8_t>& bytes, const std::string& victim);
    } cases[] = {
        {"beside a restored backup", true,
         [](const std::string& j, const std::vector<uint8_t>& b, const std::string&) { WriteAll(j, b); }},
        {"beside a compacted file", false,
         [](const std::string& j, const std::vector<uint8_t>& b, const std::string&) {
             std::string file = j.substr(0, j.size() - 8);
             {
                 CYdf f(tbfile::RealFiles(), file.c_str(), 3, OPEN_EXISTING, kRW);
                 f.Compact();
             }
             WriteAll(j, b);
         }},
        {"a symbolic link", false,
         [](const std::string& j, const std::vector<uint8_t>&, const std::string& v) {
             std::filesystem::create_symlink(v, j);
         }},
        {"a FIFO", false,
         [](const std::string& j, const std::vector<uint8_t>&, const std::string&) { mkfifo(j.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        std::string path = c.sameFile ? t.path : dir.File("torn.ydf");
        std::string journal = path + "-journal";
        if (c.sameFile) {
            WriteAll(path, t.beforeBytes);  // in place: the same file, its earlier bytes
        } else {
            WriteAll(path, t.beforeBytes);  // another file with the state the journal replaced
            c.plant(journal, journalBytes, victim);
        }
        std::vector<std::string> notes;
        ydf::OpenOptions options;
        options.notice = [&](const std::string& text) { notes.push_back(text); };
        for (int32_t access : {kReadOnly, kRW}) {
            CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, access, options);
            EXPECT_EQ(f.EntryCount(), int32_t(t.before.size()));
        }
        EXPECT_EQ(Records(path, kRW), t.before);
        if (std::string(c.what) != "beside a compacted file")
            EXPECT_EQ(ReadAll(path), t.beforeBytes);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(journal)));
        ASSERT_FALSE(notes.empty());
        EXPECT_NE(notes.back().find("moved to " + journal + "-set-aside-"), std::string::npos) << notes.back();
        EXPECT_EQ(ReadAll(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    }
}

TEST(YdfJournal, AJournalOfAnotherFileIsNeverApplied)
{
    TornWrite t;
    // An identical copy of the file before the session, with the journal of the original.
    std::string copy = t.dir.File("copy.ydf");
    WriteAll(copy, t.beforeBytes);
    WriteAll(copy + "-journal", ReadAll(t.journal));
    std::string note;
    ydf::OpenOptions options;
    options.notice = [&](const std::string& text) { note = text; };
    { CYdf f(tbfile::RealFiles(), copy.c_str(), 3, OPEN_EXISTING, kRW, options); }
    EXPECT_NE(note.find("belongs to another file"), std::string::npos) << note;
    EXPECT_EQ(ReadAll(copy), t.beforeBytes);
    // The original still completes its own.
    EXPECT_EQ(Records(t.path, kRW), t.after);
}

}  // namespace
