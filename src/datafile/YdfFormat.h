#pragma once
#include <cstdint>
#include <cstring>

// Byte layout of a data file: a 356-byte header, an index area of capacity
// fixed-size entries (key, record offset, record size) sorted by key, then the
// record area. Every integer is little-endian.
namespace ydf {

inline constexpr int32_t kHeaderSize = 356;
inline constexpr int32_t kInitialCapacity = 1024;
inline constexpr int32_t kGrowStep = 256;
inline constexpr int64_t kMaxFileSize = 2147483647;
inline constexpr int32_t kNotFound = 2147483647;
inline constexpr char kFormatTag[] = "YDF_FILE 2.0";

// Header field offsets.
inline constexpr int kOffDescription = 4;
inline constexpr int kOffFormatTag = 44;
inline constexpr int kOffKeyType = 76;
inline constexpr int kOffEntrySize = 80;
inline constexpr int kOffCapacity = 84;
inline constexpr int kOffCount = 88;
inline constexpr int kOffLargest = 92;
inline constexpr int kOffFlags = 96;

// Key width and index entry size of a key type; 0 for unknown types.
inline constexpr int32_t kKeyWidths[] = {0, 4, 4, 8, 16, 32, 64, 128, 256, 384, 512};
constexpr int32_t KeyWidth(int32_t keyType)
{
    return keyType >= 1 && keyType <= 10 ? kKeyWidths[keyType] : 0;
}
constexpr int32_t EntrySize(int32_t keyType)
{
    return keyType >= 1 && keyType <= 10 ? KeyWidth(keyType) + 8 : 0;
}

inline int32_t GetI32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(GetI32(p));
}
inline int16_t GetI16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}
inline void PutI32(uint8_t* p, int32_t v)
{
    auto u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}
inline void PutI16(uint8_t* p, int16_t v)
{
    auto u = uint16_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
}

}  // namespace ydf
