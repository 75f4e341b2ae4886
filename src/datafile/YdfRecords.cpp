// Records under keys: write, read, delete, enumerate, typed values. Records
// written while the file is open wait in memory (or, past a limit, at the end
// of the file, where no index on disk names them) until Close.
#include <algorithm>
#include <cstring>

#include "text/Cp1252.h"
#include "datafile/Ydf.h"

using namespace ydf;

namespace {

constexpr size_t kPendingLimit = size_t(64) << 20;
constexpr size_t kLongestKeyText = 4096;

}  // namespace

// The key's bytes as an index entry holds them; a text key longer than the key
// width allows is refused with code 3.
void CYdf::KeyText(const void* key, std::string& out) const
{
    if (key == nullptr)
        ThrowYdfSystemError(tbfile::kErrInvalidParameter);
    int16_t type = KeyType();
    // Type 1 keys are four raw bytes taken as they stand, zeros included; any other type is text
    // that ends at its first zero.
    if (type == 1) {
        out.assign(static_cast<const char*>(key), 4);
    } else {
        const char* text = static_cast<const char*>(key);
        size_t n = strnlen(text, size_t(m_keyWidth));
        // The text and its ending zero must fit the key width: with a width of 16, up to 15
        // characters are accepted and 16 are refused, and a width of zero refuses every key.
        if (m_keyWidth == 0 || n > size_t(m_keyWidth) - 1)
            ThrowYdfError(kYdfKeyTypeMismatch);
        out.assign(text, n);
    }
}

// Copies the record's first bytes, up to length of them and fewer if the record is shorter, and
// returns how many it copied. It reads from the first place that holds the record: the pending
// store, then the read cache, then the file.
int32_t CYdf::ReadSlot(const Slot& slot, void* buffer, int32_t length)
{
    int32_t n = std::min(slot.size, length);
    if (n <= 0)
        return 0;
    if (slot.pending >= 0) {
        std::memcpy(buffer, m_pending.At(slot.pending), size_t(n));
        return n;
    }
    const uint8_t* cache = CacheForRecordReads();
    // The cache serves only when it covers the whole span: offset 100 and 20 bytes need a cache of
    // at least 120 bytes.
    if (cache && int64_t(slot.offset) + n <= m_cacheSize) {
        std::memcpy(buffer, cache + slot.offset, size_t(n));
        return n;
    }
    // A record the index names is there in full, or the read failed.
    auto got = m_file->ReadAt(buffer, n, slot.offset);
    // The read's code is recorded whether or not the read failed.
    LastErrorCode = got.error;
    if (!got.ok() || got.value != n)
        ThrowReadFailure(got.error);
    return n;
}

// Tells WriteData whether a rewrite would store the bytes already there. A size mismatch answers
// without reading, and only a record held in neither memory nor the cache costs a file read.
bool CYdf::SameBytes(const Slot& slot, const void* data, int32_t length)
{
    if (slot.size != length)
        return false;
    if (length == 0)
        return true;
    if (slot.pending >= 0)
        return std::memcmp(m_pending.At(slot.pending), data, size_t(length)) == 0;
    const uint8_t* cache = CacheForRecordReads();
    if (cache && int64_t(slot.offset) + length <= m_cacheSize)
        return std::memcmp(cache + slot.offset, data, size_t(length)) == 0;
    std::vector<uint8_t> old(static_cast<size_t>(length), 0);
    return ReadSlot(slot, old.data(), length) == length && std::memcmp(old.data(), data, size_t(length)) == 0;
}

// The largest record size is kept with a count of the records that have it, so
// that a deletion scans the index only when the last such record goes.
void CYdf::CountSize(int32_t length)
{
    // A new maximum resets the count to one: with largest 50 held by 3 records, writing 80 makes
    // the largest 80 with a count of 1.
    if (length > LargestRecordSize()) {
        PutI32(m_header.data() + kOffLargest, length);
        m_largestCount = 1;
    } else if (length == LargestRecordSize()) {
        ++m_largestCount;
    }
}

void CYdf::ForgetSize(int32_t length, bool recompute)
{
    // A size below the maximum changes nothing. A zero count means the header value is only an
    // upper bound, as WriteData's call without recompute can leave it.
    if (length != LargestRecordSize() || m_largestCount == 0)
        return;
    if (--m_largestCount == 0 && recompute) {
        int32_t largest = 0;
        // DeleteData erases the slot before calling, so the deleted record is not counted; an
        // empty index gives a largest size of 0 and a count of 0.
        for (auto& [order, slot] : m_index.Slots())
            largest = std::max(largest, slot.size);
        PutI32(m_header.data() + kOffLargest, largest);
        for (auto& [order, slot] : m_index.Slots())
            m_largestCount += slot.size == largest ? 1 : 0;
    }
}

// The index area grows by one step; the file is then rewritten at close.
void CYdf::Grow()
{
    int64_t grown = int64_t(Capacity()) + kGrowStep;
    // The limit counts the header, the grown index area and the live record bytes together.
    if (kHeaderSize + grown * m_entrySize + m_liveBytes > kMaxFileSize)
        ThrowYdfTooLarge();
    SetCapacity(int32_t(grown));
    // A grown file makes ShouldCompact true, so the close writes a compacted file.
    m_grown = true;
}

// Arguments, the key and write access are all checked before the index changes.
void CYdf::WriteData(const void* key, const void* data, int32_t length)
{
    if (!IsOpen())
        return;
    if (length < 0 || (data == nullptr && length > 0))
        ThrowYdfSystemError(tbfile::kErrInvalidParameter);
    std::string keyText;
    KeyText(key, keyText);
    if (!(m_access & GENERIC_WRITE))
        ThrowYdfSystemError(tbfile::kErrAccessDenied);
    if (EntryCount() >= Capacity())
        Grow();  // even when the key is present already
    KeyIndex::OrderKey(m_orderKey, KeyType(), keyText.c_str(), size_t(m_keyWidth));
    bool inserted = false;
    // A key whose order key is present already reuses that slot, so keys with equal order keys
    // share one record.
    Slot& slot = m_index.Insert(m_orderKey, &inserted);
    if (!inserted && SameBytes(slot, data, length)) {
        // The same bytes again: only the key's letter case may change.
        if (slot.key != keyText) {
            slot.key = keyText;
            m_dirty = true;
        }
        return;
    }
    const int32_t oldLength = inserted ? 0 : slot.size;
    // Two limits are checked: the file's end with the new bytes appended, and the size of a
    // compacted file after the change. A slot just inserted is erased again, so a refusal leaves
    // the index as it was.
    if (m_end + length > kMaxFileSize ||
        kHeaderSize + int64_t(Capacity()) * m_entrySize + m_liveBytes - oldLength + length > kMaxFileSize) {
        if (inserted)
            m_index.Erase(m_orderKey);
        ThrowYdfTooLarge();
    }
    if (!inserted) {
        ForgetSize(oldLength, false);  // the header value may stay larger than needed
        if (slot.pending >= 0)
            m_pendingLive -= oldLength;
    }
    if (length == 0) {
        // An empty record keeps no bytes: a new one gets offset 0, a replaced one the current end
        // of the data on disk.
        slot.pending = -1;
        slot.offset = inserted ? 0 : int32_t(m_diskEnd);
    } else if (slot.pending >= 0 && oldLength == length) {
        // Waiting bytes of the same length are replaced where they wait.
        std::memcpy(m_pending.At(slot.pending), data, size_t(length));
        m_pendingLive += length;
    } else {
        slot.pending = m_pending.Add(data, size_t(length));
        m_pendingLive += length;
    }
    slot.key = keyText;
    slot.size = length;
    if (inserted)
        SetCount(EntryCount() + 1);
    // The end counts data on disk plus live pending bytes: a disk end of 1000 with 300 bytes
    // pending gives 1300.
    m_end = m_diskEnd + m_pendingLive;
    m_liveBytes += int64_t(length) - oldLength;
    CountSize(length);
    PutI32(m_header.data() + kOffFlags, int32_t(GetU32(m_header.data() + kOffFlags) | 1u));
    m_dirty = true;
    if (m_pending.Size() > kPendingLimit)
        WriteOutPending();  // a failure keeps them in memory; Close reports it
}

// A missing key, a null buffer or a length of zero or less returns 0. The key is checked first, so
// a bad key throws even when there is no buffer.
int32_t CYdf::ReadData(const void* key, void* buffer, int32_t length)
{
    if (!IsOpen())
        return 0;
    std::string keyText;
    KeyText(key, keyText);
    KeyIndex::OrderKey(m_orderKey, KeyType(), keyText.c_str(), size_t(m_keyWidth));
    const Slot* slot = m_index.Find(m_orderKey);
    if (slot == nullptr || buffer == nullptr || length <= 0)
        return 0;
    return ReadSlot(*slot, buffer, length);
}

// Only records on disk with at least one byte take part. Extents are sorted by start and each is
// compared with the one before: [0,10) and [8,20) overlap, [0,10) and [10,20) do not.
bool CYdf::RecordsOverlap()
{
    std::vector<std::pair<int64_t, int64_t>> extents;
    extents.reserve(m_index.Slots().size());
    for (const auto& [order, slot] : m_index.Slots())
        if (slot.pending < 0 && slot.size > 0)
            extents.emplace_back(slot.offset, int64_t(slot.offset) + slot.size);
    std::sort(extents.begin(), extents.end());
    for (size_t i = 1; i < extents.size(); ++i)
        if (extents[i].first < extents[i - 1].second)
            return true;
    return false;
}

bool CYdf::HasKey(const void* key)
{
    if (!IsOpen())
        return false;
    std::string keyText;
    KeyText(key, keyText);
    KeyIndex::OrderKey(m_orderKey, KeyType(), keyText.c_str(), size_t(m_keyWidth));
    return m_index.Find(m_orderKey) != nullptr;
}

// A null key, a closed or read-only file, or a missing key returns false instead of throwing.
bool CYdf::DeleteData(const void* key)
{
    if (key == nullptr || !IsOpen() || !(m_access & GENERIC_WRITE))
        return false;
    // The key is passed to OrderKey unmeasured, bounded by kLongestKeyText rather than by the key
    // width.
    KeyIndex::OrderKey(m_orderKey, KeyType(), key, kLongestKeyText);
    Slot* slot = m_index.Find(m_orderKey);
    if (slot == nullptr)
        return false;
    int32_t length = slot->size;
    // A pending record's bytes stop counting as live; WriteOutPending writes only slots the index
    // holds, so they are never written.
    if (slot->pending >= 0)
        m_pendingLive -= length;
    m_index.Erase(m_orderKey);
    SetCount(EntryCount() - 1);
    m_end = m_diskEnd + m_pendingLive;
    m_liveBytes -= length;
    // Called after Erase, so a recount does not see the deleted record.
    ForgetSize(length, true);
    m_dirty = true;
    return true;
}

// Copies the key at KeyCursor, in key order, and then advances the cursor. Zeroing the buffer
// first ends every text key with a zero: with a length of 8, at most 7 characters are copied.
bool CYdf::GetNextKey(void* buffer, int32_t length)
{
    if (buffer == nullptr || length <= 0)
        return false;
    std::memset(buffer, 0, size_t(length));
    if (KeyCursor < 0 || KeyCursor >= EntryCount())
        return false;
    const Slot& slot = m_index.InKeyOrder(size_t(KeyCursor)).second;
    if (KeyType() == 1) {
        // A type 1 key needs four bytes; a shorter buffer returns false and leaves the cursor
        // where it is.
        if (length < 4)
            return false;
        std::memcpy(buffer, slot.key.data(), 4);
    } else {
        size_t n = std::min(slot.key.size(), size_t(length) - 1);
        std::memcpy(buffer, slot.key.data(), n);
    }
    ++KeyCursor;
    return true;
}

void CYdf::WriteInt(const void* key, int32_t value)
{
    uint8_t bytes[4];
    PutI32(bytes, value);
    WriteData(key, bytes, 4);
}

int32_t CYdf::ReadInt(const void* key, int32_t defaultValue)
{
    uint8_t bytes[4];
    // The default goes into the buffer first and stays there for a missing key; a 2-byte record
    // overwrites only the first two bytes.
    PutI32(bytes, defaultValue);
    ReadData(key, bytes, 4);
    return GetI32(bytes);
}

void CYdf::WriteString(const void* key, const char* text)
{
    if (text == nullptr)
        return;
    // A null or empty text writes nothing and leaves any record under the key as it was.
    size_t n = std::strlen(text);
    if (n == 0)
        return;
    if (n >= size_t(kMaxFileSize))
        ThrowYdfTooLarge();
    // The ending zero is stored as well, so "abc" becomes a 4-byte record.
    WriteData(key, text, int32_t(n + 1));
}

char* CYdf::ReadString(const void* key, char* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return buffer;
    std::memset(buffer, 0, size_t(size));
    int32_t n = ReadData(key, buffer, size);
    // The zero goes after the bytes read, or in the last place when the buffer filled: a 4-byte
    // buffer and a 10-byte record give 3 characters.
    buffer[std::min(n, size - 1)] = '\0';
    return buffer;
}

int32_t CYdf::HashKey(const char* text)
{
    if (text == nullptr)
        return 0;
    return HashKey(static_cast<const void*>(text), int32_t(std::strlen(text)));
}

// Sums the bytes read as little-endian 32-bit words, once from offset 0 and once from offset 1.
// For "ab", pass one adds 0x4241 and pass two adds 0x42, giving 0x4283.
int32_t CYdf::HashKey(const void* data, int32_t length)
{
    uint8_t buffer[256] = {};
    if (data == nullptr || length <= 0)
        return 0;
    // Only the first 256 bytes count.
    length = std::min(length, 256);
    std::memcpy(buffer, data, size_t(length));
    // Only the bytes before the first zero byte go through Cp1252Upper.
    for (int i = 0; i < 256 && buffer[i]; ++i)
        buffer[i] = Cp1252Upper(buffer[i]);
    uint32_t sum = 0;
    for (int start = 0; start < 2; ++start) {
        for (int i = start; i < length; i += 4) {
            int n = std::min(4, length - i);
            uint32_t v = 0;
            for (int k = 0; k < n; ++k)
                v |= uint32_t(buffer[i + k]) << (8 * k);
            sum += v;
        }
    }
    return int32_t(sum);
}
