/*
 * Converts window positions and stored GUID records to and from their fixed byte layouts and moves
 * them through the store file's keyed records. Each Deserialise first serialises the record's
 * current fields into a full-size buffer, then lays the bytes read over its start. A short read
 * therefore changes only the fields it covers. CreateStoreFile opens the file, which makes it when
 * absent, and closes it again.
 */
#include "datafile/Guiddatafile.h"

#include <algorithm>
#include <cstring>

using ydf::GetI32;
using ydf::PutI32;

namespace {
// Zero-fills the whole field first and copies at most size - 1 bytes, so the last byte always
// stays zero; a null text leaves the field all zeros.
void CopyField(char* field, size_t size, const char* text)
{
    std::memset(field, 0, size);
    if (text)
        std::memcpy(field, text, strnlen(text, size - 1));
}
}  // namespace

TWinPos::TWinPos(int32_t l, int32_t t, int32_t w, int32_t h) : left(l), top(t), width(w), height(h) {}

TWinPos::~TWinPos() = default;

void TWinPos::Serialise(uint8_t (&bytes)[kSize]) const
{
    const int32_t values[9] = {tag,         left,        top,         width,      height,
                               reserved[0], reserved[1], reserved[2], reserved[3]};
    for (int i = 0; i < 9; ++i)
        PutI32(bytes + 4 * i, values[i]);
}

void TWinPos::Deserialise(const uint8_t* bytes, int32_t n)
{
    uint8_t all[kSize];
    Serialise(all);
    // n is clamped to 0..36: with n = 20 only tag, left, top, width and height change; a negative
    // n changes nothing.
    std::memcpy(all, bytes, size_t(std::clamp(n, 0, kSize)));
    tag = GetI32(all);
    left = GetI32(all + 4);
    top = GetI32(all + 8);
    width = GetI32(all + 12);
    height = GetI32(all + 16);
    for (int i = 0; i < 4; ++i)
        reserved[i] = GetI32(all + 20 + 4 * i);
}

TStoredGuid::TStoredGuid() : guid{}, description{}, reserved{} {}

TStoredGuid::~TStoredGuid() = default;

void TStoredGuid::SetGuid(const char* text)
{
    CopyField(guid, sizeof guid, text);
}

void TStoredGuid::SetDescription(const char* text)
{
    CopyField(description, sizeof description, text);
}

void TStoredGuid::Serialise(uint8_t (&bytes)[kSize]) const
{
    // Offsets: tag 0, GUID text 4 to 43, description 44 to 91, reserved 92 to 347, 348 bytes in
    // all.
    PutI32(bytes, tag);
    std::memcpy(bytes + 4, guid, kGuidSize);
    std::memcpy(bytes + 44, description, kDescriptionSize);
    std::memcpy(bytes + 92, reserved, sizeof reserved);
}

void TStoredGuid::Deserialise(const uint8_t* bytes, int32_t n)
{
    uint8_t all[kSize];
    Serialise(all);
    std::memcpy(all, bytes, size_t(std::clamp(n, 0, kSize)));
    tag = GetI32(all);
    std::memcpy(guid, all + 4, kGuidSize);
    std::memcpy(description, all + 44, kDescriptionSize);
    std::memcpy(reserved, all + 92, sizeof reserved);
}

TGuidDataFile::TGuidDataFile(tbfile::FileLayer& files, const char* path, const ydf::OpenOptions& options)
    : CYdf(files, path, kKeyType, OPEN_ALWAYS, int32_t(GENERIC_READ | GENERIC_WRITE | FILE_SHARE_READ), options)
{
}

TGuidDataFile::~TGuidDataFile() = default;

int32_t TGuidDataFile::ReadWinPos(const char* key, TWinPos& pos)
{
    uint8_t bytes[TWinPos::kSize];
    int32_t n = ReadData(key, bytes, TWinPos::kSize);
    pos.Deserialise(bytes, n);
    // The count is returned as ReadData gave it, so the caller decides whether a short record will
    // do.
    return n;
}

void TGuidDataFile::WriteWinPos(const char* key, const TWinPos& pos)
{
    uint8_t bytes[TWinPos::kSize];
    pos.Serialise(bytes);
    WriteData(key, bytes, TWinPos::kSize);
}

bool TGuidDataFile::ReadStoredGuid(const char* key, TStoredGuid& guid)
{
    uint8_t bytes[TStoredGuid::kSize];
    int32_t n = ReadData(key, bytes, TStoredGuid::kSize);
    guid.Deserialise(bytes, n);
    return n == TStoredGuid::kSize;
}

void TGuidDataFile::WriteStoredGuid(const char* key, const TStoredGuid& guid)
{
    uint8_t bytes[TStoredGuid::kSize];
    guid.Serialise(bytes);
    WriteData(key, bytes, TStoredGuid::kSize);
}

bool TGuidDataFile::CreateStoreFile(tbfile::FileLayer& files, const char* path)
{
    // A null or empty path fails before any file is touched.
    if (path == nullptr || *path == '\0')
        return false;
    TGuidDataFile file(files, path);  // new files are made with mode 0600
    bool open = file.IsOpen();
    file.Close();
    return open;
}
