// One run, printing times and ratios: the data file workload against SQLite at
// two sizes, and compaction against a plain copy of a file of the same size.
// "bench_datafile --only N sorted|random [folder]" runs the data file workload
// alone (for strace -c).
//
// Workload (text keys up to 15 characters, 348-byte records): create, insert
// every key (sorted or random order), read every key, rewrite every record at
// the same size, delete half the keys, close. The data file compacts at close,
// since its index grew. SQLite: one table keyed by text, WAL, synchronous=NORMAL,
// the whole workload in one transaction.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "datafile/Ydf.h"
#include "platform/file/FileLayer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed steady-clock time since `since`, in seconds as a double, so the results do not shift
// with changes to the wall clock.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Builds keys of 11 characters, for example i = 42 gives "key00000042", which fit in k with room
// for the terminator. The fixed seed 42 gives the same shuffled order on every run with the same
// standard library.
std::vector<std::string> Keys(int n, bool shuffled)
{
    std::vector<std::string> keys;
    keys.reserve(size_t(n));
    char k[16];
    for (int i = 0; i < n; ++i) {
        std::snprintf(k, sizeof k, "key%08d", i);
        keys.emplace_back(k);
    }
    if (shuffled)
        std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
    return keys;
}

// Byte b of record i is (i * 7 + b) modulo 256, so record 1 starts 7, 8, 9. Record(i + 1)
// therefore differs from Record(i) in every byte but keeps the 348-byte size.
std::vector<uint8_t> Record(size_t i)
{
    std::vector<uint8_t> r(348);
    for (size_t b = 0; b < r.size(); ++b)
        r[b] = uint8_t(i * 7 + b);
    return r;
}

// Any failed check ends the whole benchmark with exit status 1, so a printed time always comes
// from a workload that finished.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "benchmark check failed: %s\n", what);
        std::exit(1);
    }
}

// Runs the workload once on a fresh file and returns its time. The inner scope ends, and destroys
// the data file, before Seconds is taken, so Close and destruction fall inside the timed span.
double DataFileWorkload(const std::string& path, const std::vector<std::string>& keys)
{
    // Removes any file left by an earlier run, so the CREATE_NEW open starts from an empty file.
    std::filesystem::remove(path);
    auto start = Clock::now();
    {
        CYdf f(tbfile::RealFiles(), path.c_str(), 4, CREATE_NEW, int32_t(GENERIC_READ | GENERIC_WRITE));
        for (size_t i = 0; i < keys.size(); ++i) {
            auto r = Record(i);
            f.WriteData(keys[i].c_str(), r.data(), 348);
        }
        std::vector<uint8_t> buf(348);
        for (const auto& k : keys)
            Check(f.ReadData(k.c_str(), buf.data(), 348) == 348, "read");
        for (size_t i = 0; i < keys.size(); ++i) {
            auto r = Record(i + 1);
            f.WriteData(keys[i].c_str(), r.data(), 348);
        }
        // Deletes keys 0, 2, 4 and so on, which is half of them: 5000 of 10 000.
        for (size_t i = 0; i < keys.size(); i += 2)
            Check(f.DeleteData(keys[i].c_str()), "delete");
        f.Close();
    }
    return Seconds(start);
}

// Runs SQL that returns no rows. On failure it prints SQLite's message, or "?" when there is none,
// and exits with status 1.
void Exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        std::exit(1);
    }
}

// Removes the database and its WAL and shared-memory side files, so every run starts with no table
// and no journal.
double SqliteWorkload(const std::string& path, const std::vector<std::string>& keys)
{
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    auto start = Clock::now();
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "CREATE TABLE records (k TEXT PRIMARY KEY COLLATE NOCASE, v BLOB) WITHOUT ROWID");
    Exec(db, "BEGIN");
    sqlite3_stmt *ins, *sel, *upd, *del;
    // Each statement is prepared once and reused through sqlite3_reset, so parsing stays out of
    // the per-key cost.
    sqlite3_prepare_v2(db, "INSERT INTO records VALUES (?1, ?2)", -1, &ins, nullptr);
    sqlite3_prepare_v2(db, "SELECT v FROM records WHERE k = ?1", -1, &sel, nullptr);
    sqlite3_prepare_v2(db, "UPDATE records SET v = ?2 WHERE k = ?1", -1, &upd, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM records WHERE k = ?1", -1, &del, nullptr);
    // Binds with SQLITE_STATIC, so the key and record must stay alive until the step finishes.
    // Both do, because they outlive the call. Every write statement must end with SQLITE_DONE.
    auto run = [](sqlite3_stmt* st, const std::string& k, const std::vector<uint8_t>* v, int expect) {
        sqlite3_bind_text(st, 1, k.c_str(), int(k.size()), SQLITE_STATIC);
        if (v)
            sqlite3_bind_blob(st, 2, v->data(), int(v->size()), SQLITE_STATIC);
        Check(sqlite3_step(st) == expect, "sqlite step");
        sqlite3_reset(st);
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        auto r = Record(i);
        run(ins, keys[i], &r, SQLITE_DONE);
    }
    std::vector<uint8_t> buf(348);
    for (const auto& k : keys) {
        sqlite3_bind_text(sel, 1, k.c_str(), int(k.size()), SQLITE_STATIC);
        Check(sqlite3_step(sel) == SQLITE_ROW, "sqlite select");
        // Copies the stored blob out, as the data file read does, so both sides touch every
        // record's bytes.
        std::memcpy(buf.data(), sqlite3_column_blob(sel, 0), size_t(sqlite3_column_bytes(sel, 0)));
        sqlite3_reset(sel);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        auto r = Record(i + 1);
        run(upd, keys[i], &r, SQLITE_DONE);
    }
    for (size_t i = 0; i < keys.size(); i += 2)
        run(del, keys[i], nullptr, SQLITE_DONE);
    Exec(db, "COMMIT");
    for (auto* st : {ins, sel, upd, del})
        sqlite3_finalize(st);
    // Closing fails with SQLITE_BUSY while prepared statements remain, so the finalize loop above
    // must come first.
    Check(sqlite3_close(db) == SQLITE_OK, "sqlite close");
    return Seconds(start);
}

// A plain copy in 1 MiB blocks, flushed.
bool PlainCopy(const std::string& from, const std::string& to)
{
    tbfile::FileLayer& files = tbfile::RealFiles();
    auto in = files.Open(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    auto out = files.Open(to, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!in.file || !out.file)
        return false;
    std::vector<uint8_t> buf(1 << 20);
    // Reads and writes at the same offset until a read returns 0 bytes. A read error or a short
    // write makes the copy fail.
    for (int64_t at = 0;;) {
        auto got = in.file->ReadAt(buf.data(), int64_t(buf.size()), at);
        if (!got.ok())
            return false;
        if (got.value == 0)
            break;
        if (out.file->WriteAt(buf.data(), got.value, at).value != got.value)
            return false;
        at += got.value;
    }
    // The copy counts as done only once Sync reports 0, matching the flushed compacted file.
    return out.file->Sync() == 0;
}

// Compaction of a file of n 348-byte records of which every third is dead,
// against a plain copy (flushed, like the compacted file) of the same file.
void CompactionAgainstCopy(const std::string& folder, int n)
{
    std::string path = folder + "/compact.ydf";
    auto keys = Keys(n, false);
    // Starting at 1e9 lets std::min keep the best of the three rounds. size keeps the last round's
    // file size.
    double compact = 1e9, copy = 1e9;
    double size = 0;
    for (int r = 0; r < 3; ++r) {
        std::filesystem::remove(path);
        {
            CYdf f(tbfile::RealFiles(), path.c_str(), 4, CREATE_NEW, int32_t(GENERIC_READ | GENERIC_WRITE));
            for (size_t i = 0; i < keys.size(); ++i) {
                auto rec = Record(i);
                f.WriteData(keys[i].c_str(), rec.data(), 348);
            }
            f.Close();
        }
        {
            CYdf f(tbfile::RealFiles(), path.c_str(), 4, OPEN_EXISTING, int32_t(GENERIC_READ | GENERIC_WRITE));
            // Deletes keys 0, 3, 6 and so on: 33 334 of 100 000.
            for (size_t i = 0; i < keys.size(); i += 3)
                f.DeleteData(keys[i].c_str());
            f.Close();  // a third dead: no compaction yet
        }
        // The size is measured after the deletes and before compaction, which is the file that
        // both the copy and Compact read.
        size = double(std::filesystem::file_size(path));
        // The copy is of the file as compaction finds it: the same bytes read.
        auto start = Clock::now();
        Check(PlainCopy(path, folder + "/copy.ydf"), "copy");
        // The folder sync is inside the copy's timed span, so the new directory entry is also on
        // disk.
        Check(tbfile::RealFiles().SyncFolder(folder) == 0, "copy");
        copy = std::min(copy, Seconds(start));
        // The file is opened before the clock starts, so only Compact is timed. The Close that
        // follows is not.
        CYdf f(tbfile::RealFiles(), path.c_str(), 4, OPEN_EXISTING, int32_t(GENERIC_READ | GENERIC_WRITE));
        start = Clock::now();
        f.Compact();
        compact = std::min(compact, Seconds(start));
        f.Close();
    }
    // A ratio below 1 means compaction beat a plain copy of the same bytes.
    std::printf("compaction, %d records, every third dead (%.1f MB): %.4f s   plain copy: %.4f s   ratio %.2f "
                "(goal <= 1.5)\n",
                n, size / 1e6, compact, copy, compact / copy);
    std::filesystem::remove(folder + "/copy.ydf");
}

}  // namespace

int main(int argc, char** argv)
{
    // This mode leaves its temporary folder in place. Only the default mode removes its folder.
    if (argc >= 2 && std::string(argv[1]) == "--compaction") {
        std::string folder = (std::filesystem::temp_directory_path() / "bench_datafile").string();
        std::filesystem::create_directories(folder);
        CompactionAgainstCopy(folder, 100000);
        return 0;
    }
    // Any order word other than "random" gives sorted keys. A fifth argument chooses the folder.
    if (argc >= 4 && std::string(argv[1]) == "--only") {
        int n = std::atoi(argv[2]);
        std::string folder = argc > 4 ? argv[4] : (std::filesystem::temp_directory_path() / "bench_datafile").string();
        std::filesystem::create_directories(folder);
        double t = DataFileWorkload(folder + "/bench.ydf", Keys(n, std::string(argv[3]) == "random"));
        std::printf("%d %s: %.4f s\n", n, argv[3], t);
        return 0;
    }
    // In the default mode the first argument, if given, is the folder.
    std::string folder = argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "bench_datafile").string();
    std::filesystem::create_directories(folder);
    std::printf("folder: %s\n", folder.c_str());
    std::printf("%8s %-7s %12s %12s %10s\n", "keys", "order", "datafile s", "sqlite s", "ratio");
    // Prints four rows. Both stores get the same key vector, so they see the same shuffled order.
    for (int n : {10000, 100000}) {
        for (bool shuffled : {false, true}) {
            auto keys = Keys(n, shuffled);
            double ours = DataFileWorkload(folder + "/bench.ydf", keys);
            double theirs = SqliteWorkload(folder + "/bench.sqlite", keys);
            std::printf("%8d %-7s %12.4f %12.4f %9.3f  (goal <= 0.25)\n", n, shuffled ? "random" : "sorted", ours,
                        theirs, ours / theirs);
        }
    }
    CompactionAgainstCopy(folder, 100000);
    // Removes the folder and everything in it, including a folder named on the command line.
    std::filesystem::remove_all(folder);
    return 0;
}
