#pragma once
// The bytes of data files, for tests that read or lay them out by hand.
#include "StoreFileBytes.h"
#include "TempFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Data files read and written whole, as bytes.
inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

using storefile::Le32;
using storefile::PutLe32;

inline constexpr int32_t kRW = int32_t(0x80000000u | 0x40000000u);

// The live index entries of a text-keyed data file, read straight from its bytes.
struct RawEntry {
    std::string key;
    int32_t offset;
    int32_t size;
};

inline std::vector<RawEntry> RawIndex(const std::vector<uint8_t>& file, int keyWidth)
{
    std::vector<RawEntry> entries;
    int32_t count = Le32(file, 88);
    size_t entrySize = size_t(keyWidth) + 8;
    for (int32_t i = 0; i < count; ++i) {
        size_t at = 356 + size_t(i) * entrySize;
        const char* key = reinterpret_cast<const char*>(file.data() + at);
        entries.push_back({std::string(key, strnlen(key, size_t(keyWidth))), Le32(file, at + size_t(keyWidth)),
                           Le32(file, at + size_t(keyWidth) + 4)});
    }
    return entries;
}

// Keys k0000, k0001, ... (NumberedKey5: k00000, ...), in the order of their numbers.
inline std::string NumberedKey(int i)
{
    char k[8];
    std::snprintf(k, sizeof k, "k%04d", i);
    return k;
}

inline std::string NumberedKey5(int i)
{
    char k[8];
    std::snprintf(k, sizeof k, "k%05d", i);
    return k;
}

// A record of `length` bytes that tells key and version apart.
inline std::vector<uint8_t> PatternValue(int key, int version, int length)
{
    std::vector<uint8_t> v(static_cast<size_t>(length), 0);
    for (int i = 0; i < length; ++i)
        v[size_t(i)] = uint8_t(key * 7 + version * 13 + i);
    return v;
}
