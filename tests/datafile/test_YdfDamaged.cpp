// Damaged files are refused before anything in them is used, and never written.
#include <gtest/gtest.h>

#include <functional>

#include "YdfBytes.h"
#include "datafile/Ydf.h"

namespace {

// A valid key type 3 file: three records "a", "b", "c" of 4 bytes each.
std::vector<uint8_t> ValidFile()
{
    // A 356-byte header, then an index of 1024 entries of 16 bytes each, then the records. The
    // header carries the signature at 44, the key type at 76, the entry size at 80, the capacity
    // at 84 and the count at 88.
    std::vector<uint8_t> f(356 + 1024 * 16, 0);
    std::memcpy(f.data() + 44, "YDF_FILE 2.0", 12);
    f[76] = 3;
    f[80] = 16;
    PutLe32(f, 84, 1024);
    PutLe32(f, 88, 3);
    PutLe32(f, 92, 4);
    const char* keys[] = {"a", "b", "c"};
    // Each entry holds its key bytes at the start, padded with the zeros of the buffer, the record
    // offset at +8 and the size at +12.
    for (int i = 0; i < 3; ++i) {
        size_t at = 356 + size_t(i) * 16;
        f[at] = uint8_t(keys[i][0]);
        // Records sit back to back after the index, at 16740, 16744 and 16748.
        PutLe32(f, at + 8, int32_t(356 + 1024 * 16 + 4 * i));
        PutLe32(f, at + 12, 4);
    }
    for (int i = 0; i < 12; ++i)
        f.push_back(uint8_t(i));
    return f;
}

struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
};

const size_t kEntry0 = 356, kEntry1 = 356 + 16;

TEST(YdfDamaged, EveryKindOfDamageIsRefusedAndLeftUntouched)
{
    // Each damage changes one thing in a fresh copy of the valid file.
    const std::vector<Damage> damages = {
        {"truncated header", [](auto& f) { f.resize(200); }},
        {"truncated index", [](auto& f) { f.resize(356 + 100); }},
        {"unknown key type", [](auto& f) { f[76] = 11; }},
        {"entry size of another key type", [](auto& f) { PutLe32(f, 80, 24); }},
        {"count above capacity", [](auto& f) { PutLe32(f, 88, 1025); }},
        {"negative count", [](auto& f) { PutLe32(f, 88, -1); }},
        {"negative capacity", [](auto& f) { PutLe32(f, 84, -256); }},
        {"capacity beyond the file", [](auto& f) { PutLe32(f, 84, 0x7FFFFFFF); }},
        {"offset past the end", [](auto& f) { PutLe32(f, kEntry1 + 8, 1 << 20); }},
        {"record running past the end", [](auto& f) { PutLe32(f, kEntry1 + 12, 100); }},
        {"negative size", [](auto& f) { PutLe32(f, kEntry1 + 12, -4); }},
        {"negative offset", [](auto& f) { PutLe32(f, kEntry1 + 8, -8); }},
        {"record inside the index area", [](auto& f) { PutLe32(f, kEntry1 + 8, 400); }},
        {"unsorted keys", [](auto& f) { std::swap(f[kEntry0], f[kEntry1]); }},
        {"duplicate keys", [](auto& f) { f[kEntry1] = 'A'; }},
        {"unterminated key", [](auto& f) { std::memset(f.data() + kEntry1, 'b', 8); }},
    };
    TempFolder dir;
    std::string path = dir.File("damaged.ydf");
    {
        WriteAll(path, ValidFile());
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_EXISTING, kRW);  // the undamaged file is fine
        EXPECT_EQ(f.EntryCount(), 3);
    }
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bytes = ValidFile();
        d.apply(bytes);
        WriteAll(path, bytes);
        try {
            // Even with OPEN_ALWAYS and write access, a damaged file is refused rather than
            // recreated or repaired.
            CYdf f(tbfile::RealFiles(), path.c_str(), 0, OPEN_ALWAYS, kRW);
            ADD_FAILURE() << "opened";
        } catch (const CYdfException& e) {
            EXPECT_NE(std::string(e.Text()).find("damaged"), std::string::npos) << e.Text();
            EXPECT_EQ(e.Code(), 1392);
        }
        // The file must be byte for byte as it was written, so the refusal wrote nothing.
        EXPECT_EQ(ReadAll(path), bytes);
    }
}

}  // namespace
