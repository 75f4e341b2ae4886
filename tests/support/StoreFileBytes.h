#pragma once
// Store files built byte by byte, laid out as the Windows program writes them:
// a 356-byte header with the reserved bytes its writer left, an index of 1024
// 16-byte entries in the order given (Windows key order: "~" keys first), then
// the records in reverse order, each after a stretch of dead space.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace storefile {

using Bytes = std::vector<uint8_t>;

inline int32_t Le32(const Bytes& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}

inline void PutLe32(Bytes& b, size_t at, int32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

inline Bytes WinPosRecord(int32_t tag, int32_t l, int32_t t, int32_t w, int32_t h)
{
    Bytes b(36, 0);
    PutLe32(b, 0, tag);
    PutLe32(b, 4, l);
    PutLe32(b, 8, t);
    PutLe32(b, 12, w);
    PutLe32(b, 16, h);
    return b;
}

// guid and description are Windows-1252 bytes.
inline Bytes StoredGuidRecord(const char* guid, const char* description)
{
    Bytes b(348, 0xCD);        // reserved bytes as their writer left them
    PutLe32(b, 0, 0x0049F2A0); // tag: the writer's object pointer
    std::memset(b.data() + 4, 0, 88);
    std::memcpy(b.data() + 4, guid, std::strlen(guid));
    std::memcpy(b.data() + 44, description, std::strlen(description));
    return b;
}

struct Record {
    std::string key;
    Bytes bytes;
};

inline Bytes StoreFileBytes(const std::vector<Record>& records)
{
    Bytes file(356 + 1024 * 16, 0);
    PutLe32(file, 0, 0x0040A1B0); // reserved bytes: stale pointer values
    std::memcpy(file.data() + 4, "Brindlecot Software Data File", 29);
    std::memcpy(file.data() + 44, "YDF_FILE 2.0", 12);
    file[76] = 3;
    file[80] = 16;
    PutLe32(file, 84, 1024);
    PutLe32(file, 88, int32_t(records.size()));
    PutLe32(file, 92, 400); // larger than any live record
    PutLe32(file, 96, 1);
    for (size_t i = 100; i < 356; ++i)
        file[i] = uint8_t(i);
    for (size_t r = records.size(); r-- > 0;) {
        file.insert(file.end(), 13, 0xEE);
        const size_t at = 356 + r * 16;
        std::memcpy(file.data() + at, records[r].key.data(), records[r].key.size());
        PutLe32(file, at + 8, int32_t(file.size()));
        PutLe32(file, at + 12, int32_t(records[r].bytes.size()));
        file.insert(file.end(), records[r].bytes.begin(), records[r].bytes.end());
    }
    return file;
}

} // namespace storefile
