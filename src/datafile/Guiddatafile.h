#pragma once
#include <cstdint>

#include "datafile/Ydf.h"

// Records of the store file. Layouts are fixed little-endian byte layouts;
// Serialise/Deserialise convert explicitly.

// A window's position: 36 bytes (tag, left, top, width, height, 4 reserved zeros).
class TWinPos {
public:
    static constexpr int32_t kSize = 36;
    TWinPos(int32_t left = 0, int32_t top = 0, int32_t width = 0, int32_t height = 0);
    virtual ~TWinPos();

    void Serialise(uint8_t (&bytes)[kSize]) const;
    // Fields beyond n bytes keep their values.
    void Deserialise(const uint8_t* bytes, int32_t n);

    int32_t tag = 0;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t reserved[4] = {0, 0, 0, 0};
};

// A stored GUID: 348 bytes (tag, 40-byte GUID text, 48-byte description,
// 256 reserved bytes). Texts are Windows-1252, zero-terminated and zero-filled.
class TStoredGuid {
public:
    static constexpr int32_t kSize = 348;
    static constexpr int32_t kGuidSize = 40;
    static constexpr int32_t kDescriptionSize = 48;
    TStoredGuid();
    virtual ~TStoredGuid();

    void Serialise(uint8_t (&bytes)[kSize]) const;
    void Deserialise(const uint8_t* bytes, int32_t n);
    // Copy a text into its field, cut to fit, zero-filled.
    void SetGuid(const char* text);
    void SetDescription(const char* text);

    int32_t tag = 0;
    char guid[kGuidSize];
    char description[kDescriptionSize];
    uint8_t reserved[256];
};

// The store file: key type 3 (keys of up to 7 characters), opened or created
// for reading and writing, readable by other programs while open. A new store
// file is readable by its owner only.
class TGuidDataFile : public CYdf {
public:
    // The store file's key type: text keys of up to 7 characters.
    static constexpr int16_t kKeyType = 3;
    // A key's bytes with their terminating zero.
    static constexpr int32_t kKeyWidth = ydf::KeyWidth(kKeyType);

    TGuidDataFile(tbfile::FileLayer& files, const char* path, const ydf::OpenOptions& options = {});
    ~TGuidDataFile() override;

    int32_t ReadWinPos(const char* key, TWinPos& pos);
    void WriteWinPos(const char* key, const TWinPos& pos);
    // true when exactly 348 bytes were read.
    bool ReadStoredGuid(const char* key, TStoredGuid& guid);
    void WriteStoredGuid(const char* key, const TStoredGuid& guid);

    // Creates an empty store file at path, readable by its owner only, when
    // there is none. true when a store file exists there afterwards.
    static bool CreateStoreFile(tbfile::FileLayer& files, const char* path);
};
