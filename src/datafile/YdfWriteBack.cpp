// Close: the records written since the last close go to free space at the end
// of the file in large runs, are flushed, and only then does the index that
// names them replace the old one, through the journal (YdfJournal.cpp). No
// byte that the index on disk names is ever written over.
#include <algorithm>
#include <cstring>

#include "datafile/Ydf.h"
#include "datafile/YdfJournal.h"

using namespace ydf;

namespace {
constexpr size_t kRun = size_t(256) << 10;  // large enough that system calls cost little
constexpr int64_t kDeadSpaceFloor = int64_t(1) << 20;
}  // namespace

// The index entry of a slot whose record lies at offset.
void CYdf::PutEntry(uint8_t* entry, const Slot& slot, int32_t offset) const
{
    std::memset(entry, 0, size_t(m_entrySize));
    std::memcpy(entry, slot.key.data(), slot.key.size());
    PutI32(entry + m_keyWidth, offset);
    PutI32(entry + m_keyWidth + 4, slot.size);
}

// The header and the index area in the layout of the file, entries in key
// order; into image, whose memory is reused where it is large enough.
void CYdf::ImageInto(std::vector<uint8_t>& image)
{
    image.assign(size_t(kHeaderSize) + size_t(Capacity()) * size_t(m_entrySize), 0);
    std::memcpy(image.data(), m_header.data(), size_t(kHeaderSize));
    uint8_t* entry = image.data() + kHeaderSize;
    m_index.ForEachInOrder([&](const KeyIndex::Item& item) {
        PutEntry(entry, item.slot, item.slot.offset);
        entry += m_entrySize;
    });
}

std::vector<uint8_t> CYdf::Image()
{
    std::vector<uint8_t> image;
    ImageInto(image);
    return image;
}

// Dead space (old copies of rewritten records, deleted records) is left in the
// file until it outweighs the live records; then the close compacts.
bool CYdf::ShouldCompact() const
{
    if (m_grown)
        return true;
    int64_t dead = m_end - (kHeaderSize + int64_t(Capacity()) * m_entrySize) - m_liveBytes;
    return dead > kDeadSpaceFloor && dead > m_liveBytes;
}

// Writes every pending record at the end of the file, in key order and in runs
// of up to a megabyte. On failure the records stay pending, the file is cut
// back to its former length, and the error is returned.
int32_t CYdf::WriteOutPending()
{
    if (m_pendingLive == 0) {
        m_pending.Clear();
        return 0;
    }
    std::vector<uint8_t> run;
    run.reserve(std::min<size_t>(kRun, size_t(m_pendingLive)));
    int64_t at = m_diskEnd;  // where the run starts
    uint32_t crc = m_recordsCrc;
    int32_t code = 0;
    auto flushRun = [&]() {
        if (run.empty() || code != 0)
            return;
        auto written = m_file->WriteAt(run.data(), int64_t(run.size()), at);
        code = written.error;
        if (code == 0 && written.value != int64_t(run.size()))
            code = tbfile::kErrDiskFull;
        if (!m_grown)
            crc = Crc32(run.data(), run.size(), crc);  // a grown file is compacted: no journal
        at += int64_t(run.size());
        run.clear();
    };
    std::vector<std::pair<Slot*, int64_t>> placed;
    m_index.ForEachInOrder([&](KeyIndex::Item& item) {
        Slot& slot = item.slot;
        if (slot.pending < 0)
            return;
        if (run.size() + size_t(slot.size) > kRun)
            flushRun();
        placed.emplace_back(&slot, at + int64_t(run.size()));
        run.insert(run.end(), m_pending.At(slot.pending), m_pending.At(slot.pending) + slot.size);
    });
    flushRun();
    LastErrorCode = code;
    if (code != 0) {
        m_file->Truncate(m_diskEnd);
        return code;
    }
    for (auto& [slot, offset] : placed) {
        slot->offset = int32_t(offset);
        slot->pending = -1;
    }
    m_pending.Clear();
    m_pendingLive = 0;
    m_recordsCrc = crc;
    m_diskEnd = m_end = at;
    return 0;
}

void CYdf::Persist()
{
    if (!(m_access & GENERIC_WRITE))
        return;
    if (ShouldCompact()) {
        if (m_grown) {
            CompactFile();  // the larger index would cover records: only a new file will do
            return;
        }
        try {
            CompactFile();
            return;
        } catch (const CYdfException&) {
            if (m_compactPlaced)
                throw;
            // No room for a whole copy (or no way to make one): an ordinary
            // close keeps this change, and a later close compacts.
        }
    }
    if (!m_dirty)
        return;
    const bool wrote = m_pendingLive > 0 || m_diskEnd > m_recordsStart;
    if (int32_t code = WriteOutPending())
        ThrowYdfSystemError(code);
    if (wrote) {
        if (int32_t code = m_file->Sync()) {
            LastErrorCode = code;
            ThrowYdfSystemError(code);
        }
    }
    std::vector<uint8_t> image = Image();
    if (image != m_diskImage)
        SwitchIndex(image, m_recordsStart);
    m_dirty = false;
}

void CYdf::Commit()
{
    if (!IsOpen() || !(m_access & GENERIC_WRITE))
        return;
    if (m_newStateKept) {
        // An earlier attempt left its journal beside a torn index: complete
        // that index first, as the next open would, so that the journal and
        // the file agree before a new one is written.
        if (!m_keptImage.empty()) {
            LockIndexOrThrow(true);
            const int32_t code = WriteImage(m_keptImage);
            m_file->UnlockIndex();
            if (code != 0) {
                LastErrorCode = code;
                ThrowYdfSystemError(code);
            }
            m_diskImage = m_keptImage;
            if (m_files->Remove(JournalPath(m_target)) == 0)
                m_files->SyncFolder(tbfile::FolderOf(m_target));
        } else if (int32_t code = m_files->SyncFolder(tbfile::FolderOf(m_target))) {
            LastErrorCode = code;  // a compacted file whose name is not yet surely on disk
            ThrowYdfSystemError(code);
        }
        m_newStateKept = false;
        m_keptImage.clear();
        m_recordsStart = m_diskEnd;
        m_recordsCrc = 0;
    }
    Persist();
    // What is on disk now is the state to keep: a later abandon cuts only
    // what comes after it.
    m_recordsStart = m_diskEnd;
    m_recordsCrc = 0;
    m_compactPlaced = false;
}
