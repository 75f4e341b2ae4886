// A process writing and compacting a data file is killed at random moments;
// the file it leaves always opens, passes its checks and holds whole records.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "YdfBytes.h"
#include "datafile/Ydf.h"

namespace {

constexpr int kKeys = 1400;  // beyond the first capacity, so the index grows

// A record that can be checked on its own: its key number and a version in the
// first bytes, a length and pattern that follow from them.
std::vector<uint8_t> Record(int key, uint32_t version)
{
    size_t length = 8 + (key * 31 + version * 17) % 200;
    std::vector<uint8_t> r(length);
    PutLe32(r, 0, key);
    PutLe32(r, 4, int32_t(version));
    for (size_t i = 8; i < length; ++i)
        r[i] = uint8_t(key + version * 3 + i);
    return r;
}

std::string KeyName(int key)
{
    char k[8];
    std::snprintf(k, sizeof k, "r%d", key);
    return k;
}

// Writes, deletes, compacts and closes without end; one byte on progress
// after every close.
[[noreturn]] void Writer(const std::string& path, unsigned seed, int progress)
{
    std::mt19937 rng(seed);
    try {
        for (uint32_t round = 1;; ++round) {
            CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_ALWAYS, kRW);
            for (int op = 0; op < 60; ++op) {
                int key = int(rng() % kKeys);
                if (rng() % 5 == 0) {
                    f.DeleteData(KeyName(key).c_str());
                } else {
                    auto r = Record(key, rng());
                    f.WriteData(KeyName(key).c_str(), r.data(), int32_t(r.size()));
                }
            }
            if (round % 3 == 0)
                f.Compact();
            f.Close();
            char done = 1;
            if (write(progress, &done, 1) != 1)
                _exit(4);
        }
    } catch (...) {
        _exit(3);
    }
}

TEST(YdfCrash, KilledWritersLeaveConsistentFiles)
{
    const char* env = std::getenv("YDF_CRASH_SEED");
    unsigned seed = env ? unsigned(std::strtoul(env, nullptr, 10)) : unsigned(std::random_device{}());
    std::printf("crash test seed %u (set YDF_CRASH_SEED to repeat)\n", seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 rng(seed);
    TempFolder dir;
    std::string path = dir.File("crash.ydf");
    {
        // Start near the first capacity, so that writers soon grow the index.
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, CREATE_NEW, kRW);
        for (int key = 0; key < 1020; ++key) {
            auto r = Record(key, 0);
            f.WriteData(KeyName(key).c_str(), r.data(), int32_t(r.size()));
        }
        f.Close();
    }
    const int rounds = 100;
    int compactedAtLeastOnce = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        unsigned writerSeed = unsigned(rng());
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            Writer(path, writerSeed, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        // Let the writer finish a few sessions (however slow the machine), then
        // kill it at a random moment of the next ones.
        for (unsigned closes = rng() % 3; closes > 0; --closes) {
            char done;
            if (read(pipeEnds[0], &done, 1) != 1)
                break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        kill(child, SIGKILL);
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own, status " << status;

        // Left-over temporary copies of an interrupted compaction are harmless;
        // the journal of an interrupted index write is what repairs the file.
        for (const auto& name : dir.Names())
            if (name != "crash.ydf" && name != "crash.ydf-journal")
                std::filesystem::remove(dir.File(name));
        if (!std::filesystem::exists(path))
            continue;  // killed before the file was made
        // A reader sees the repaired state without writing; a writer repairs it.
        for (int32_t access : {int32_t(GENERIC_READ), kRW}) {
            SCOPED_TRACE(access == kRW ? "read and write" : "read only");
            try {
                CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, access);
                if (access == kRW && f.Capacity() > 1024)
                    ++compactedAtLeastOnce;
                char key[8];
                f.KeyCursor = 0;
                while (f.GetNextKey(key, 8)) {
                    std::vector<uint8_t> r(512);
                    int32_t n = f.ReadData(key, r.data(), 512);
                    ASSERT_GE(n, 8) << key;
                    r.resize(size_t(n));
                    int k = Le32(r, 0);
                    ASSERT_EQ(KeyName(k), key);
                    ASSERT_EQ(r, Record(k, uint32_t(Le32(r, 4)))) << key;
                }
            } catch (const CYdfException& e) {
                FAIL() << e.Text();
            }
        }
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
    EXPECT_GT(compactedAtLeastOnce, 0);
}

}  // namespace
