#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/YdfException.h"
#include "datafile/YdfFormat.h"
#include "platform/file/FileConstants.h"
#include "platform/file/FileLayer.h"

// One keyed data file: records of any length under short keys (integer keys of
// type 1, or text keys of types 2 to 10). The index is held in memory while the
// file is open; record bytes go to the file at once, the header and index when
// the file is closed. A file whose index grew is rewritten (compacted) by Close.
//
// Failures throw CYdfException. Close() reports them; the destructor closes
// quietly, so a caller that wants to know whether its data reached the disk
// calls Close() itself.
class CYdf {
public:
    // path may be null or empty: no file is opened then. keyType 1..10, or 0 to
    // take the key type of an existing file. disposition: CREATE_NEW ...
    // TRUNCATE_EXISTING. openFlags: GENERIC_READ/GENERIC_WRITE access bits
    // and FILE_SHARE_READ/FILE_SHARE_WRITE sharing bits.
    CYdf(const char* path, int16_t keyType, int32_t disposition, int32_t openFlags);
    virtual ~CYdf();

    CYdf(const CYdf&) = delete;
    CYdf& operator=(const CYdf&) = delete;

    // Closes an open file first. false for a null or empty path.
    bool Open(const char* path, int16_t keyType, int32_t disposition, int32_t openFlags);
    // Writes header and index (compacting when the index grew), flushes and
    // closes. On failure the object is closed anyway, the file holds its last
    // consistent state, and the failure is thrown. Header and index are written
    // in place through a journal beside the file ("<path>-journal"), which an
    // open after a crash uses to complete the write.
    void Close();
    bool IsOpen() const { return m_handle != tbfile::kInvalidHandle; }

    void WriteData(const void* key, const void* data, int32_t length);
    int32_t ReadData(const void* key, void* buffer, int32_t length);
    bool DeleteData(const void* key);
    bool GetNextKey(void* buffer, int32_t length);

    void WriteInt(const void* key, int32_t value);
    int32_t ReadInt(const void* key, int32_t defaultValue);
    void WriteString(const void* key, const char* text);
    char* ReadString(const void* key, char* buffer, int32_t size);

    virtual int32_t HashKey(const char* text);
    virtual int32_t HashKey(const void* data, int32_t length);

    // Rewrites the file with the live records back to back in key order.
    // false when no file is open.
    bool Compact();

    // For tools that check a file.
    int16_t KeyType() const;
    int32_t EntryCount() const;
    int32_t Capacity() const;
    int32_t LargestRecordSize() const;
    int64_t LiveBytes() const { return m_liveBytes; }
    int64_t FileSize() const { return IsOpen() ? m_fileSize : 0; }
    bool IndexGrown() const { return m_grown; }
    const std::string& Path() const { return m_path; }

    static int32_t EntrySize(int16_t keyType);
    static int32_t KeyWidth(int16_t keyType);

    // Position of the entry that GetNextKey delivers next; set it to 0 to start.
    int32_t KeyCursor = 0;

private:
    void Reset(int16_t keyType);
    void Load(int16_t keyType, const std::vector<uint8_t>& startImage);
    std::vector<uint8_t> RecoverJournal();
    void WriteJournal(const std::vector<uint8_t>& image);
    void CreateLayout(int16_t keyType);
    void Persist();
    void CompactFile();
    void CopyKey(uint8_t* dest, const void* key) const;
    int CompareKeys(const uint8_t* stored, const void* key) const;
    int32_t SearchKey(const void* key, bool* found) const;
    int32_t FindKey(const void* key) const;
    int32_t InsertKey(const uint8_t* key, bool* inserted);
    void RemoveEntry(int32_t position);
    uint8_t* Entry(int32_t position) { return m_index.data() + size_t(position) * size_t(m_entrySize); }
    const uint8_t* Entry(int32_t position) const
    {
        return m_index.data() + size_t(position) * size_t(m_entrySize);
    }
    int32_t EntryOffset(int32_t position) const { return ydf::GetI32(Entry(position) + m_keyWidth); }
    int32_t EntryLength(int32_t position) const { return ydf::GetI32(Entry(position) + m_keyWidth + 4); }
    void SetCount(int32_t count);
    void SetCapacity(int32_t capacity);
    int32_t Count() const;
    int32_t RecomputeLargest() const;
    void CountSize(int32_t length);
    void ForgetSize(int32_t length, bool recompute);
    std::vector<uint8_t> Image() const;
    void RecordError();

    std::string m_path;
    std::array<uint8_t, 356> m_header{};
    std::vector<uint8_t> m_index;
    std::vector<uint8_t> m_diskImage;  // header and index as they stand on disk
    tbfile::Handle m_handle = tbfile::kInvalidHandle;
    uint32_t m_access = 0;
    uint32_t m_share = 0;
    int64_t m_fileSize = 0;
    int64_t m_liveBytes = 0;
    int32_t m_keyWidth = 0;
    int32_t m_entrySize = 0;
    int32_t m_largestCount = 0;  // live records whose size is the largest record size
    bool m_grown = false;
    bool m_dirty = false;
    std::array<uint8_t, 512> m_keyBuffer{};
};
