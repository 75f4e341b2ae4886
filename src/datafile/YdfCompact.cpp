// Compaction: the file is rebuilt beside itself (header, index, then the live
// records back to back in key order), flushed, and renamed over the old one,
// so the file on disk is always either the state of the last close or the
// compacted one. The new file takes the old one's locks before the rename.
#include <algorithm>
#include <cstring>

#include "datafile/Ydf.h"
#include "datafile/YdfJournal.h"

using namespace ydf;

namespace {

constexpr size_t kBlock = size_t(1) << 20;
// Records are read and written through blocks of this size: large enough
// that system calls cost little, small enough that fresh memory does not.
constexpr size_t kRecordBlock = size_t(256) << 10;
constexpr int64_t kCacheLimit = int64_t(256) << 20;

// Removes a temporary file unless it was put in place.
struct TempGuard {
    tbfile::FileLayer& files;
    std::string path;
    ~TempGuard()
    {
        if (!path.empty())
            files.Remove(path);
    }
};

}  // namespace

// The whole file in memory, read once in large blocks, when it is not too
// large; null otherwise. Records are then read from here.
const uint8_t* CYdf::CachedFile()
{
    if (!m_cacheTried) {
        m_cacheTried = true;
        if (m_diskEnd <= kCacheLimit) {
            m_cache.reset(new uint8_t[size_t(std::max<int64_t>(m_diskEnd, 1))]);
            m_cacheSize = m_diskEnd;
            for (int64_t at = 0; at < m_diskEnd;) {
                int64_t chunk = std::min<int64_t>(m_diskEnd - at, int64_t(kBlock));
                auto got = m_file->ReadAt(m_cache.get() + at, chunk, at);
                if (!got.ok() || got.value != chunk) {
                    m_cache.reset();
                    m_cacheSize = 0;
                    break;
                }
                at += chunk;
            }
        }
    }
    return m_cache.get();
}

// Records are read from the file one by one at first, so that a program that
// reads a few records of a large file (one entry shown, the rows on screen)
// does not read the whole file; from the 65th read on the whole file is read
// into memory once, which serves work that reads many records.
const uint8_t* CYdf::CacheForRecordReads()
{
    constexpr int32_t kDirectReadLimit = 64;
    if (!m_cacheTried && ++m_directReads <= kDirectReadLimit)
        return nullptr;
    return CachedFile();
}

bool CYdf::Compact()
{
    if (!IsOpen())
        return false;
    if (!(m_access & GENERIC_WRITE))
        ThrowYdfSystemError(tbfile::kErrAccessDenied);
    CompactFile();
    return true;
}

void CYdf::CompactFile()
{
    const std::string folder = tbfile::FolderOf(m_target);
    const std::string prefix = m_target.substr(m_target.find_last_of('/') + 1) + "-YDF";
    const int64_t indexEnd = kHeaderSize + int64_t(Capacity()) * m_entrySize;

    // The new layout: every record after the index, in key order.
    const int64_t entriesEnd = kHeaderSize + int64_t(m_index.Count()) * m_entrySize;
    int64_t next = indexEnd;
    int32_t largest = 0;
    m_index.ForEachInOrder([&](const KeyIndex::Item& item) {
        const int32_t length = item.slot.size;
        if (next + length > kMaxFileSize)
            ThrowYdfTooLarge();
        next += length;
        largest = std::max(largest, length);
    });
    std::array<uint8_t, kHeaderSize> header = m_header;
    PutI32(header.data() + kOffLargest, largest);
    // Room for the new image now: once the file is in place, making it must not fail.
    m_diskImage.reserve(size_t(indexEnd));

    std::string tempPath;
    auto temp = m_files->CreateTemp(folder, prefix, &tempPath);
    if (!temp.ok())
        ThrowYdfSystemError(temp.error);
    TempGuard guard{*m_files, tempPath};
    tbfile::File& out = *temp.value;
    auto fail = [](int32_t code) {
        LastErrorCode = code;
        ThrowYdfSystemError(code);
    };
    auto write = [&](const uint8_t* data, int64_t count, int64_t at) {
        auto w = out.WriteAt(data, count, at);
        if (!w.ok() || w.value != count)
            fail(w.error ? w.error : tbfile::kErrDiskFull);
    };
    // Header, index area and records go out through one block, filled
    // where it is (the whole image is made only once the file is in place,
    // where the image of the old file lay: fresh memory costs more here than
    // the bytes).
    const size_t blockSize = size_t(std::clamp<int64_t>(next, 1, int64_t(kRecordBlock)));
    std::unique_ptr<uint8_t[]> block(new uint8_t[blockSize]);
    size_t used = 0;
    int64_t at = 0;
    auto flush = [&]() {
        if (used > 0)
            write(block.get(), int64_t(used), at);
        at += int64_t(used);
        used = 0;
    };
    // Room for n bytes (at most a block) at the block's end.
    auto room = [&](size_t n) {
        if (used + n > blockSize)
            flush();
        uint8_t* p = block.get() + used;
        used += n;
        return p;
    };
    std::memcpy(room(size_t(kHeaderSize)), header.data(), size_t(kHeaderSize));
    int64_t offset = indexEnd;
    m_index.ForEachInOrder([&](const KeyIndex::Item& item) {
        PutEntry(room(size_t(m_entrySize)), item.slot, int32_t(offset));
        offset += item.slot.size;
    });
    // The unused entries are written as zeros, so that the index area has its
    // room on the disk before an index is ever written into it.
    for (int64_t left = indexEnd - entriesEnd; left > 0;) {
        const size_t n = size_t(std::min<int64_t>(left, int64_t(blockSize)));
        std::memset(room(n), 0, n);
        left -= int64_t(n);
    }

    // Records gathered into large blocks; the old file is read whole, in
    // large blocks, or where it is too large for that, in runs of records
    // that lie back to back.
    // Records that lie in the old file in key order (as after an earlier
    // compaction) are read through a window that moves forward in large
    // blocks; others from the whole file read once.
    bool fromFile = false, inOrder = true;
    int64_t last = 0;
    m_index.ForEachInOrder([&](const KeyIndex::Item& item) {
        const Slot& slot = item.slot;
        if (slot.pending >= 0 || slot.size == 0)
            return;
        fromFile = true;
        inOrder = inOrder && slot.offset >= last;
        last = int64_t(slot.offset) + slot.size;
    });
    const uint8_t* cache = fromFile && (!inOrder || m_cacheTried) ? CachedFile() : nullptr;
    std::unique_ptr<uint8_t[]> window;
    int64_t windowStart = 0, windowEnd = 0;
    auto fromWindow = [&](const Slot& slot) -> const uint8_t* {
        if (slot.offset < windowStart || int64_t(slot.offset) + slot.size > windowEnd) {
            if (slot.size > int64_t(kRecordBlock))
                return nullptr;
            if (!window)
                window.reset(new uint8_t[kRecordBlock]);
            int64_t length = std::min<int64_t>(int64_t(kRecordBlock), m_diskEnd - slot.offset);
            auto r = m_file->ReadAt(window.get(), length, slot.offset);
            if (!r.ok() || r.value < slot.size)
                fail(r.error ? r.error : tbfile::kErrIoDevice);
            windowStart = slot.offset;
            windowEnd = slot.offset + r.value;
        }
        return window.get() + (slot.offset - windowStart);
    };
    auto put = [&](const uint8_t* from, size_t count) {
        if (count > blockSize) {  // larger than a block: straight through
            flush();
            write(from, int64_t(count), at);
            at += int64_t(count);
            return;
        }
        std::memcpy(room(count), from, count);
    };
    std::vector<uint8_t> one;
    m_index.ForEachInOrder([&](const KeyIndex::Item& item) {
        const Slot& slot = item.slot;
        if (slot.size == 0)
            return;
        if (slot.pending >= 0) {
            put(m_pending.At(slot.pending), size_t(slot.size));
        } else if (cache && int64_t(slot.offset) + slot.size <= m_cacheSize) {
            put(cache + slot.offset, size_t(slot.size));
        } else if (const uint8_t* bytes = cache ? nullptr : fromWindow(slot)) {
            put(bytes, size_t(slot.size));
        } else {
            one.resize(size_t(slot.size));
            auto r = m_file->ReadAt(one.data(), slot.size, slot.offset);
            if (!r.ok() || r.value != slot.size)
                fail(r.error ? r.error : tbfile::kErrIoDevice);
            put(one.data(), one.size());
        }
    });
    flush();
    // The mode first, so that the flush brings it to the disk with the bytes.
    auto mode = m_file->Mode();
    out.SetMode(mode.ok() ? mode.value : 0600);
    if (int32_t code = out.Sync())
        fail(code);
    if (out.ShareAs(m_access, m_share) != 0)
        fail(tbfile::kErrSharingViolation);
    if (int32_t code = m_files->Rename(tempPath, m_target))
        fail(code);
    guard.path.clear();
    m_compactPlaced = true;

    // The compacted file is now the data file; the old one is let go only now,
    // so that no other writer could take it in between.
    m_file = std::move(temp.value);
    offset = indexEnd;
    m_index.ForEachInOrder([&offset](KeyIndex::Item& item) {
        item.slot.offset = int32_t(offset);
        item.slot.pending = -1;
        offset += item.slot.size;
    });
    m_header = header;
    ImageInto(m_diskImage);
    m_diskEnd = m_end = m_recordsStart = next;
    m_recordsCrc = 0;
    ForgetPendingAndCache();
    m_largestCount = 0;
    m_index.ForEachSlot([&](const Slot& slot) { m_largestCount += slot.size == largest ? 1 : 0; });
    m_grown = false;
    m_dirty = false;
    if (int32_t code = m_files->SyncFolder(folder)) {
        m_newStateKept = true;  // the new file is in place, its name not yet surely on disk
        fail(code);
    }
}
