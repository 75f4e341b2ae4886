// Failures of the disk at every write and flush of a session: afterwards the
// file opens, passes its checks and holds the state of the last close or of
// the failed one, as the failure message says.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "YdfBytes.h"
#include "datafile/Ydf.h"
#include "FaultyFiles.h"

namespace {

using Model = std::map<std::string, std::vector<uint8_t>>;

// The file before the session: 1020 keys, so that the session can grow the
// index, whose records take more than one of the blocks a compaction writes.
int StartLength(int key)
{
    return 120 + key % 40 * 7;  // at most 393: ReadBack reads 400 bytes
}

void MakeStartFile(const std::string& path, Model& model)
{
    CYdf f(tbfile::RealFiles(), path.c_str(), 3, CREATE_ALWAYS, kRW);
    for (int i = 0; i < 1020; ++i) {
        auto v = PatternValue(i, 0, StartLength(i));
        f.WriteData(NumberedKey(i).c_str(), v.data(), int32_t(v.size()));
        model[NumberedKey(i)] = v;
    }
    f.Close();
}

// Applies one step to the file and, once it succeeded, to the model.
using History = std::map<std::string, std::vector<std::vector<uint8_t>>>;

struct Session {
    CYdf& f;
    Model& model;
    History* history = nullptr;
    void Write(int key, int version, int length)
    {
        auto v = PatternValue(key, version, length);
        if (history)
            (*history)[NumberedKey(key)].push_back(v);
        f.WriteData(NumberedKey(key).c_str(), v.data(), length);
        model[NumberedKey(key)] = v;
    }
    void Delete(int key)
    {
        f.DeleteData(NumberedKey(key).c_str());
        model.erase(NumberedKey(key));
    }
};

void Script(Session& s, bool grow)
{
    s.Write(3, 1, StartLength(3));  // same size: in place
    s.Write(4, 1, 300);             // larger: appended
    s.Write(5, 1, 2);               // shorter: in place
    s.Delete(6);
    s.Write(2000, 1, 64);  // new keys
    s.Write(2001, 1, 0);
    s.Write(2002, 1, 348);
    if (grow) {
        for (int i = 0; i < 8; ++i)
            s.Write(3000 + i, 1, 20 + i);  // past 1024 entries
    }
    s.Write(2000, 2, 64);
    s.Delete(2001);
    s.Write(7, 1, 300);
}

Model ReadBack(const std::string& path)
{
    CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, kRW);  // throws if the file fails its checks
    Model m;
    char key[8];
    f.KeyCursor = 0;
    while (f.GetNextKey(key, 8)) {
        std::vector<uint8_t> v(400);
        int32_t n = f.ReadData(key, v.data(), 400);
        v.resize(size_t(n));
        m[key] = v;
    }
    return m;
}

void Sweep(bool grow)
{
    TempFolder dir;
    std::string path = dir.File("faults.ydf");
    Model start;
    MakeStartFile(path, start);
    const std::vector<uint8_t> startBytes = ReadAll(path);

    // Count the writes and flushes of one undisturbed run.
    tbtest::FaultyFiles faulty(tbfile::RealFiles());
    ydf::OpenOptions options;
    Model final = start;
    {
        faulty.Count();
        CYdf f(faulty, path.c_str(), 3, OPEN_EXISTING, kRW, options);
        Session s{f, final};
        Script(s, grow);
        f.Close();
    }
    const int64_t operations = faulty.Counted();
    faulty.Disarm();
    ASSERT_GT(operations, 3);
    EXPECT_EQ(dir.Names().size(), 1u);  // neither temporary file nor journal is left
    ASSERT_EQ(ReadBack(path), final);

    for (auto kind : {tbtest::FaultKind::DiskFull, tbtest::FaultKind::IoError, tbtest::FaultKind::ShortWrite}) {
        for (int64_t n = 1; n <= operations; ++n) {
            SCOPED_TRACE(testing::Message() << "fault " << int(kind) << " at operation " << n);
            WriteAll(path, startBytes);
            Model model = start;
            History history;
            bool failedInClose = false, failedInSession = false;
            std::string message;
            faulty.Arm(tbtest::FaultOp::Any, n, kind);
            {
                CYdf f(faulty, path.c_str(), 3, OPEN_EXISTING, kRW, options);
                Session s{f, model, &history};
                try {
                    Script(s, grow);
                } catch (const CYdfException&) {
                    failedInSession = true;
                }
                if (!failedInSession) {
                    try {
                        f.Close();
                    } catch (const CYdfException& e) {
                        failedInClose = true;
                        message = e.Text();
                    }
                }
            }  // after a failed step the destructor closes (the fault does not repeat)
            EXPECT_TRUE(faulty.Fired());
            faulty.Disarm();
            // No temporary file is left behind, nor a journal: a failed index
            // write was put back by the session itself.
            EXPECT_EQ(dir.Names().size(), 1u);
            Model onDisk;
            ASSERT_NO_THROW(onDisk = ReadBack(path));
            if (failedInClose) {
                // Exactly one of the two states, and the message says which.
                if (message.find("keeps the state of its last close") != std::string::npos)
                    EXPECT_EQ(onDisk, start) << message;
                else
                    EXPECT_EQ(onDisk, final) << message;
            } else
                EXPECT_EQ(onDisk, model);  // every step before the failure, none of the failed one
        }
    }
}

TEST(YdfFaults, FailureAtAnyWriteOrFlushLeavesAConsistentFile)
{
    Sweep(false);
}

TEST(YdfFaults, FailureAtAnyStepOfACompactingSessionLeavesAConsistentFile)
{
    Sweep(true);
}

TEST(YdfFaults, NoWriteCanPushTheFilePastTwoGigabytes)
{
    TempFolder dir;
    std::string path = dir.File("big.ydf");
    {
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_ALWAYS, kRW);
        f.WriteInt("a", 1);
    }
    // Make the file end just below the limit (sparse), with "a" at the very end.
    auto bytes = ReadAll(path);
    auto index = RawIndex(bytes, 8);
    const int64_t end = 2147483647 - 2;
    {
        std::vector<uint8_t> record(bytes.begin() + index[0].offset, bytes.begin() + index[0].offset + 4);
        PutLe32(bytes, 356 + 8, int32_t(end - 4));
        bytes.resize(size_t(index[0].offset));
        WriteAll(path, bytes);
        FILE* fp = std::fopen(path.c_str(), "r+b");
        std::fseek(fp, long(end - 4), SEEK_SET);
        std::fwrite(record.data(), 1, 4, fp);
        std::fclose(fp);
    }
    CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, kRW);
    EXPECT_EQ(f.FileSize(), end);
    f.WriteData("b", "xy", 2);  // ends exactly at the limit
    try {
        f.WriteData("c", "z", 1);
        ADD_FAILURE() << "written past the limit";
    } catch (const CYdfException& e) {
        EXPECT_EQ(e.Code(), 223);
    }
    EXPECT_EQ(f.EntryCount(), 2);
    EXPECT_EQ(f.FileSize(), 2147483647);
    EXPECT_EQ(f.ReadInt("a", 0), 1);
    f.Close();
    std::filesystem::remove(path);
}

}  // namespace
