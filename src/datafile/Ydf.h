#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datafile/KeyIndex.h"
#include "datafile/PendingBytes.h"
#include "datafile/YdfException.h"
#include "datafile/YdfFormat.h"
#include "platform/file/FileConstants.h"
#include "platform/file/FileLayer.h"

namespace ydf {

struct OpenOptions {
    // How long a writer waits for another program to let go of the file.
    int lockWaitMs = 0;
    // Receives notes that are no failure (a journal set aside, say); null:
    // they go to the standard error stream.
    std::function<void(const std::string&)> notice;
};

}  // namespace ydf

// One keyed data file: records of any length under short keys (integer keys of
// type 1, or text keys of types 2 to 10); the layout is in FORMAT.md. While the
// file is open its index, and every record written since it was opened, are
// held in memory; Close brings them to the disk in one step that a crash or a
// power cut cannot leave half done: the file then holds the state of the last
// completed close or of this one.
//
// Failures throw CYdfException. Close() reports them; the destructor closes
// quietly, so a caller that wants to know whether its data reached the disk
// calls Close() itself.
class CYdf {
public:
    // path may be null or empty: no file is opened then. keyType 1..10, or 0 to
    // take the key type of an existing file. disposition: CREATE_NEW ...
    // TRUNCATE_EXISTING. openFlags: GENERIC_READ/GENERIC_WRITE access bits
    // and FILE_SHARE_READ/FILE_SHARE_WRITE sharing bits. files: the layer every
    // file operation goes through, kept for the object's life.
    CYdf(tbfile::FileLayer& files, const char* path, int16_t keyType, int32_t disposition, int32_t openFlags,
         const ydf::OpenOptions& options = {});
    virtual ~CYdf();

    CYdf(const CYdf&) = delete;
    CYdf& operator=(const CYdf&) = delete;

    // Closes an open file first. false for a null or empty path.
    bool Open(const char* path, int16_t keyType, int32_t disposition, int32_t openFlags);
    // Writes the records and the index (compacting when the index grew or
    // dead space outweighs the records), flushes and closes. On failure the
    // object is closed anyway, and the message says which state the file holds.
    void Close();
    // Closes without writing anything: the file keeps the state of its last
    // close or commit.
    void Abandon();
    // Brings every change since the open or the last commit to the disk as
    // Close does, and keeps the file open: afterwards it is the state a crash,
    // a power cut or Abandon leaves. On failure the changes stay held here
    // and the file keeps its former state (or, when the message says so, the
    // new one is completed by the next open); Commit may be tried again.
    void Commit();
    bool IsOpen() const { return m_file != nullptr; }

    void WriteData(const void* key, const void* data, int32_t length);
    // Reads up to length bytes of the record; a record that cannot be read
    // whole throws (ThrowReadFailure).
    int32_t ReadData(const void* key, void* buffer, int32_t length);
    bool HasKey(const void* key);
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
    // The length the file has once the records written so far are on disk.
    int64_t FileSize() const { return IsOpen() ? m_end : 0; }
    bool IndexGrown() const { return m_grown; }
    // Whether two records on disk share bytes (a damaged index).
    bool RecordsOverlap();
    const std::string& Path() const { return m_path; }

    static int32_t EntrySize(int16_t keyType);
    static int32_t KeyWidth(int16_t keyType);

    // Position of the entry that GetNextKey delivers next; set it to 0 to start.
    int32_t KeyCursor = 0;

private:
    // Opening (YdfOpen.cpp)
    void Reset(int16_t keyType);
    void OpenLocked(const std::string& name, int16_t keyType, int32_t disposition, uint32_t access,
                    uint32_t share);
    std::unique_ptr<tbfile::File> OpenAndCheckPath(const std::string& target, uint32_t access, uint32_t share,
                                                   int32_t disposition, bool* existed);
    void CreateLayout(int16_t keyType);
    void Load(int16_t keyType);
    // Takes the image read from the file as the on-disk copy of header and index.
    void LoadIndex(int16_t keyType, std::vector<uint8_t> image, int64_t size);
    void RemoveStaleTemps();
    void CutUnnamedTail();
    void Note(const std::string& text) const;
    // sysErrno: the system's own error behind code, whose words the message takes.
    [[noreturn]] void ThrowOpenFailure(const std::string& name, int32_t code, int holder, int sysErrno = 0);
    // Another program holds the file (or its index) and did not let go in time.
    [[noreturn]] void ThrowInUse(int32_t code, int holder);
    std::string HolderText(int holder) const;
    // How long a wait for the index lock may last.
    int IndexWaitMs() const;
    void LockIndexOrThrow(bool exclusive);
    // A writer's records written since the last close are cut off again.
    void CutBack();
    // Writes image (header and index) over the start of the file and flushes
    // it; the error, or 0.
    int32_t WriteImage(const std::vector<uint8_t>& image);

    // Journal (YdfJournal.cpp)
    std::vector<uint8_t> SettleJournal();
    void SwitchIndex(const std::vector<uint8_t>& image, int64_t recordsStart);

    // Writing back (YdfWriteBack.cpp)
    void Persist();
    int32_t WriteOutPending();
    bool ShouldCompact() const;
    std::vector<uint8_t> Image();
    void ImageInto(std::vector<uint8_t>& image);
    void PutEntry(uint8_t* entry, const ydf::Slot& slot, int32_t offset) const;

    // Compaction (YdfCompact.cpp)
    void CompactFile();
    const uint8_t* CachedFile();
    const uint8_t* CacheForRecordReads();
    void ForgetPendingAndCache();

    // Records (YdfRecords.cpp)
    void KeyText(const void* key, std::string& out) const;
    int32_t ReadSlot(const ydf::Slot& slot, void* buffer, int32_t length);
    bool SameBytes(const ydf::Slot& slot, const void* data, int32_t length);
    void ForgetSize(int32_t length, bool recompute);
    void SetCount(int32_t count);
    void SetCapacity(int32_t capacity);
    void CountSize(int32_t length);
    void Grow();

    tbfile::FileLayer* m_files;
    int m_lockWaitMs = 0;
    std::function<void(const std::string&)> m_notice;

    std::string m_path;    // as given
    std::string m_target;  // the file it names, symbolic links resolved
    std::array<uint8_t, ydf::kHeaderSize> m_header{};
    ydf::KeyIndex m_index;
    std::vector<uint8_t> m_diskImage;  // header and index as they stand on disk
    std::unique_ptr<tbfile::File> m_file;
    uint32_t m_access = 0;
    uint32_t m_share = 0;
    int64_t m_diskEnd = 0;   // length of the file on disk
    int64_t m_end = 0;       // length once the pending records are written
    int64_t m_liveBytes = 0;
    int32_t m_keyWidth = 0;
    int32_t m_entrySize = 0;
    int32_t m_largestCount = 0;  // live records whose size is the largest record size
    bool m_grown = false;
    bool m_dirty = false;
    int64_t m_recordsStart = 0;  // where the records written since the last close begin
    uint32_t m_recordsCrc = 0;   // CRC-32 of those records
    bool m_newStateKept = false; // a failed close left a journal that completes it
    std::vector<uint8_t> m_keptImage; // with it: the index that journal completes
    bool m_compactPlaced = false; // the compacted file has taken the old one's place
    ydf::PendingBytes m_pending;  // bytes of records not yet written, slots point into it
    int64_t m_pendingLive = 0;
    std::unique_ptr<uint8_t[]> m_cache;  // the file's first m_cacheSize bytes, read once on demand
    int64_t m_cacheSize = 0;
    bool m_cacheTried = false;
    int32_t m_directReads = 0;  // records read from the file before the cache was filled
    std::string m_orderKey;  // scratch
};
