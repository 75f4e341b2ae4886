// Opening, creating and closing a data file: the path checks and locks that
// make it safe beside other programs, and reading and checking header and index.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

#include "datafile/PathParts.h"
#include "datafile/Ydf.h"
#include "datafile/YdfJournal.h"

using namespace ydf;

namespace {

constexpr uint32_t kAccessMask = GENERIC_READ | GENERIC_WRITE;
constexpr uint32_t kShareMask = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr int kPathRetries = 100;
// How long the index lock is waited for when no wait was asked for: a reader
// holds it only while it reads header and index.
constexpr int kIndexWaitMs = 1000;
// Journals set aside are kept this long for a person to look at.
constexpr long kSetAsideKeptSeconds = 30L * 24 * 60 * 60;

[[noreturn]] void ThrowDamaged(const char* why)
{
    std::string text = std::string(kYdfDamagedText) + ": " + why;
    ThrowYdfText(tbfile::kErrFileCorrupt, text.c_str());
}

// Header and empty index area of a new file of keyType.
std::vector<uint8_t> EmptyLayout(int16_t keyType)
{
    std::vector<uint8_t> image(size_t(kHeaderSize) + size_t(kInitialCapacity) * size_t(ydf::EntrySize(keyType)), 0);
    PutI16(image.data() + kOffKeyType, keyType);
    PutI32(image.data() + kOffEntrySize, ydf::EntrySize(keyType));
    PutI32(image.data() + kOffCapacity, kInitialCapacity);
    std::memcpy(image.data() + kOffFormatTag, kFormatTag, sizeof kFormatTag - 1);
    return image;
}

}  // namespace

CYdf::CYdf(tbfile::FileLayer& files, const char* path, int16_t keyType, int32_t disposition, int32_t openFlags,
           const ydf::OpenOptions& options)
    : m_files(&files),
      m_lockWaitMs(options.lockWaitMs),
      m_notice(options.notice)
{
    Reset(keyType);
    Open(path, keyType, disposition, openFlags);
}

CYdf::~CYdf()
{
    try {
        Close();
    } catch (...) {
        // Close left the object closed and the file consistent; a caller that
        // wanted the failure called Close() itself.
    }
}

int32_t CYdf::EntrySize(int16_t keyType)
{
    return ydf::EntrySize(keyType);
}

int32_t CYdf::KeyWidth(int16_t keyType)
{
    return ydf::KeyWidth(keyType);
}

int16_t CYdf::KeyType() const
{
    return GetI16(m_header.data() + kOffKeyType);
}

int32_t CYdf::EntryCount() const
{
    return GetI32(m_header.data() + kOffCount);
}

int32_t CYdf::Capacity() const
{
    return GetI32(m_header.data() + kOffCapacity);
}

int32_t CYdf::LargestRecordSize() const
{
    return GetI32(m_header.data() + kOffLargest);
}

void CYdf::SetCount(int32_t count)
{
    PutI32(m_header.data() + kOffCount, count);
}

void CYdf::SetCapacity(int32_t capacity)
{
    PutI32(m_header.data() + kOffCapacity, capacity);
}

// Drops the records waiting to be written and the in-memory copy of the file:
// after a close, and once compaction has made them the new file's records.
void CYdf::ForgetPendingAndCache()
{
    m_pending.Clear();
    m_cache.reset();
    m_cacheSize = 0;
    m_cacheTried = false;
    m_directReads = 0;
    m_pendingLive = 0;
}

void CYdf::Reset(int16_t keyType)
{
    m_grown = false;
    m_dirty = false;
    m_file.reset();
    m_index.Clear();
    std::vector<uint8_t>().swap(m_diskImage);
    ForgetPendingAndCache();
    m_recordsStart = 0;
    m_recordsCrc = 0;
    m_newStateKept = false;
    m_keptImage.clear();
    m_compactPlaced = false;
    KeyCursor = 0;
    const std::vector<uint8_t> layout = EmptyLayout(keyType);
    std::copy_n(layout.begin(), kHeaderSize, m_header.begin());
    m_path.clear();
    m_target.clear();
    m_access = m_share = 0;
    m_diskEnd = m_end = 0;
    m_liveBytes = 0;
    m_largestCount = 0;
    m_keyWidth = ydf::KeyWidth(keyType);
    m_entrySize = ydf::EntrySize(keyType);
}

void CYdf::Note(const std::string& text) const
{
    if (m_notice)
        m_notice(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

bool CYdf::Open(const char* path, int16_t keyType, int32_t disposition, int32_t openFlags)
{
    if (path == nullptr)
        return false;
    Close();
    if (*path == '\0')
        return false;
    // The whole path is kept: a shortened one would name another file.
    std::string name(path);
    PreparedException().SetFileName(std::string(path, 0, 127).c_str());
    if (keyType < 0 || keyType > 10)
        ThrowYdfError(kYdfKeyTypeMismatch);
    OpenLocked(name, keyType, disposition, uint32_t(openFlags) & kAccessMask, uint32_t(openFlags) & kShareMask);
    return true;
}

[[noreturn]] void CYdf::ThrowOpenFailure(const std::string& name, int32_t code, int holder, int sysErrno)
{
    LastErrorCode = code;
    // The number stays the data file's; the words say the system's cause.
    std::snprintf(LastErrorText, sizeof LastErrorText, "%s", tbfile::ReasonText(code, sysErrno).c_str());
    // Failures on removable and optical media say so, whatever the cause.
    CPathParts parts(*m_files, name.c_str());
    auto drive = static_cast<tbfile::DriveType>(parts.driveType);
    if (drive == tbfile::DriveType::Removable)
        ThrowYdfError(kYdfDriveNotReady);
    if (drive == tbfile::DriveType::CdRom)
        ThrowYdfError(kYdfDriveNotWritable);
    if (code == tbfile::kErrSharingViolation)
        ThrowYdfHeld(code, LastErrorText, HolderText(holder).c_str());
    ThrowYdfText(code, LastErrorText);
}

std::string CYdf::HolderText(int holder) const
{
    if (holder <= 0)
        return {};
    const bool self = holder == tbfile::ThisProcessId();
    const std::string who = self ? std::string("this program") : m_files->ProcessName(holder);
    if (who.empty())
        return {};
    std::string text = "It is held by " + who + " (process " + std::to_string(holder) + ")";
    if (!self && m_files->ProcessStopped(holder))
        text += ", which is stopped: it lets go of the file only when it is continued or ended";
    return text + ".";
}

void CYdf::ThrowInUse(int32_t code, int holder)
{
    LastErrorCode = code;
    if (code == tbfile::kErrSharingViolation)
        ThrowYdfHeld(code, tbfile::ErrorText(code).c_str(), HolderText(holder).c_str());
    ThrowYdfText(code, tbfile::ErrorText(code).c_str());
}

int CYdf::IndexWaitMs() const
{
    return m_lockWaitMs > 0 ? m_lockWaitMs : kIndexWaitMs;
}

void CYdf::LockIndexOrThrow(bool exclusive)
{
    int holder = 0;
    if (int32_t code = m_file->LockIndex(exclusive, IndexWaitMs(), &holder))
        ThrowInUse(code, holder);
}

// Opens target, waiting up to the lock wait for another program to let go of
// it, and makes sure that the path still names the file that was locked: a
// compaction elsewhere may have put a new file in its place meanwhile, and
// then the open starts over on that one.
std::unique_ptr<tbfile::File> CYdf::OpenAndCheckPath(const std::string& target, uint32_t access, uint32_t share,
                                                     int32_t disposition, bool* existed)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, m_lockWaitMs));
    for (int attempt = 0;; ++attempt) {
        tbfile::OpenResult opened = m_files->Open(target, access, share, disposition);
        if (!opened.file) {
            if (opened.error == tbfile::kErrSharingViolation && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            ThrowOpenFailure(target, opened.error, opened.holder, opened.sysErrno);
        }
        auto id = opened.file->Id();
        tbfile::PathInfo now = m_files->Inspect(target);
        if (id.ok() && now.kind == tbfile::PathKind::Regular && now.id == id.value) {
            *existed = opened.existed;
            LastErrorCode = opened.error;
            SystemErrorText(opened.error, LastErrorText, sizeof LastErrorText);
            return std::move(opened.file);
        }
        if (attempt >= kPathRetries)
            ThrowOpenFailure(target, tbfile::kErrSharingViolation, 0);
        if (disposition == CREATE_NEW)
            disposition = OPEN_EXISTING;  // ours was made and replaced: never make another
    }
}

void CYdf::OpenLocked(const std::string& name, int16_t keyType, int32_t disposition, uint32_t access,
                      uint32_t share)
{
    // A path that is a symbolic link (into a synchronised folder, say) is
    // resolved once; the file it names is used, and compacted in its folder,
    // so that the link stays a link. Nothing else follows links.
    std::string target = name;
    tbfile::PathInfo info = m_files->Inspect(name);
    if (info.kind == tbfile::PathKind::Link) {
        auto resolved = m_files->Resolve(name);
        if (resolved.ok())
            target = resolved.value;
        else if (resolved.error != tbfile::kErrFileNotFound)
            ThrowOpenFailure(name, resolved.error, 0);
    } else if (info.kind == tbfile::PathKind::Other || info.kind == tbfile::PathKind::Folder) {
        ThrowOpenFailure(name, tbfile::kErrAccessDenied, 0, info.kind == tbfile::PathKind::Folder ? EISDIR : 0);
    }
    // A file that is not there yet is made whole before it gets its name, so
    // that a crash never leaves a cut one; then it is opened as any other.
    bool made = false;
    if ((access & GENERIC_WRITE) && disposition != OPEN_EXISTING && disposition != TRUNCATE_EXISTING &&
        !m_files->Inspect(target).exists()) {
        if (keyType == 0)
            ThrowYdfError(kYdfKeyTypeMismatch);  // a new file needs a key type
        const std::vector<uint8_t> layout = EmptyLayout(keyType);
        const int32_t code = m_files->CreateWhole(target, 0600, [&layout](tbfile::File& f) {
            auto written = f.WriteAt(layout.data(), int64_t(layout.size()), 0);
            return written.error ? written.error
                                 : written.value != int64_t(layout.size()) ? tbfile::kErrDiskFull : 0;
        });
        if (code != 0 && code != tbfile::kErrFileExists)
            ThrowOpenFailure(target, code, 0);
        made = code == 0;
        if (made || disposition == OPEN_ALWAYS)
            disposition = OPEN_EXISTING;  // made here, or by another program meanwhile
    }
    bool existed = false;
    std::unique_ptr<tbfile::File> file = OpenAndCheckPath(target, access, share, disposition, &existed);
    existed = existed && !made;
    bool fresh = !made && (!existed || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    Reset(keyType);
    m_file = std::move(file);
    m_access = access;
    m_share = share;
    m_path = name;
    m_target = target;
    try {
        if (fresh) {
            // A journal beside a new or emptied file belongs to its former content.
            std::string journal = JournalPath(target);
            if ((access & GENERIC_WRITE) && m_files->Inspect(journal).exists()) {
                std::string aside = SetAside(*m_files, journal);
                Note("The journal " + journal + " belongs to content the file no longer has; it was moved to " +
                     aside + " and not used.");
            }
            CreateLayout(keyType);
        } else {
            Load(keyType);
        }
        if ((access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) {
            RemoveStaleTemps();
            CutUnnamedTail();
        }
    } catch (...) {
        bool removeNew = !existed;
        Reset(0);
        if (removeNew)
            m_files->Remove(target);
        throw;
    }
}

// A new (or emptied) file: header and an empty index area, written at once.
void CYdf::CreateLayout(int16_t keyType)
{
    if (keyType == 0)
        ThrowYdfError(kYdfKeyTypeMismatch);  // a new file needs a key type
    if (!(m_access & GENERIC_WRITE))
        ThrowYdfSystemError(tbfile::kErrAccessDenied);
    m_diskImage = EmptyLayout(keyType);
    const int32_t code = WriteImage(m_diskImage);
    LastErrorCode = code;
    if (code != 0)
        ThrowYdfSystemError(code);
    m_diskEnd = m_end = m_recordsStart = int64_t(m_diskImage.size());
}

// An existing file: a journal left beside it is settled first, then header and
// index are read and checked before any use.
void CYdf::Load(int16_t keyType)
{
    // Readers hold a writer's rewrite of header and index off while they read them.
    bool reader = !(m_access & GENERIC_WRITE);
    if (reader)
        LockIndexOrThrow(false);
    struct Unlock {
        tbfile::File* f;
        bool on;
        ~Unlock()
        {
            if (on)
                f->UnlockIndex();
        }
    } unlock{m_file.get(), reader};

    auto size = m_file->Size();
    if (!size.ok())
        ThrowYdfSystemError(size.error);
    std::vector<uint8_t> image = SettleJournal();
    if (image.empty()) {
        // Header first, then the index area it describes.
        image.resize(size_t(std::min<int64_t>(size.value, kHeaderSize)));
        auto got = m_file->ReadAt(image.data(), int64_t(image.size()), 0);
        LastErrorCode = got.error;
        if (!got.ok())
            ThrowYdfSystemError(got.error);
        image.resize(size_t(got.value));
        if (image.size() == size_t(kHeaderSize)) {
            int32_t capacity = GetI32(image.data() + kOffCapacity);
            int32_t entrySize = ydf::EntrySize(GetI16(image.data() + kOffKeyType));
            int64_t indexEnd = kHeaderSize + int64_t(std::max(capacity, 0)) * entrySize;
            if (GetI32(image.data() + kOffEntrySize) == entrySize && indexEnd <= size.value) {
                image.resize(size_t(indexEnd));
                auto rest = m_file->ReadAt(image.data() + kHeaderSize, indexEnd - kHeaderSize, kHeaderSize);
                LastErrorCode = rest.error;
                if (!rest.ok() || rest.value != indexEnd - kHeaderSize)
                    ThrowYdfSystemError(rest.error ? rest.error : tbfile::kErrIoDevice);
            }
        }
    }
    LoadIndex(keyType, std::move(image), size.value);
}

void CYdf::LoadIndex(int16_t keyType, std::vector<uint8_t> image, int64_t size)
{
    size_t got = std::min(image.size(), size_t(kHeaderSize));
    if (got > 0)
        std::memcpy(m_header.data(), image.data(), got);
    std::fill(m_header.begin() + long(got), m_header.end(), uint8_t(0));
    int16_t fileType = KeyType();
    if (keyType != 0 && fileType != keyType)
        ThrowYdfError(kYdfKeyTypeMismatch);
    if (size < kHeaderSize || got != size_t(kHeaderSize))
        ThrowDamaged("the header is incomplete");
    if (size > kMaxFileSize)
        ThrowDamaged("the file is longer than the format allows");
    if (fileType < 1 || fileType > 10)
        ThrowDamaged("unknown key type");
    m_keyWidth = ydf::KeyWidth(fileType);
    m_entrySize = ydf::EntrySize(fileType);
    if (GetI32(m_header.data() + kOffEntrySize) != m_entrySize)
        ThrowDamaged("the index entry size does not match the key type");
    int32_t capacity = Capacity(), count = EntryCount();
    if (capacity < 0 || count < 0 || count > capacity)
        ThrowDamaged("the entry count does not fit the index capacity");
    int64_t indexEnd = kHeaderSize + int64_t(capacity) * m_entrySize;
    if (indexEnd > size || int64_t(image.size()) < indexEnd)
        ThrowDamaged("the index area reaches past the end of the file");

    m_index.Reserve(size_t(count) + size_t(count) / 4);
    std::string previous, order;
    int64_t live = 0;
    int32_t largest = 0;
    for (int32_t p = 0; p < count; ++p) {
        const uint8_t* entry = image.data() + kHeaderSize + size_t(p) * size_t(m_entrySize);
        int32_t offset = GetI32(entry + m_keyWidth), length = GetI32(entry + m_keyWidth + 4);
        size_t keyLength = 4;
        if (fileType != 1) {
            const void* zero = std::memchr(entry, 0, size_t(m_keyWidth));
            if (zero == nullptr)
                ThrowDamaged("a key is not terminated");
            keyLength = size_t(static_cast<const uint8_t*>(zero) - entry);
        }
        if (offset < 0 || length < 0)
            ThrowDamaged("a record has a negative offset or size");
        if (length > 0 && (offset < indexEnd || int64_t(offset) + length > size))
            ThrowDamaged("a record lies outside the record area");
        if (length == 0 && offset > size)
            ThrowDamaged("a record lies outside the record area");
        KeyIndex::OrderKey(order, fileType, entry, size_t(m_keyWidth));
        if (p > 0 && !(previous < order))
            ThrowDamaged("the index keys are out of order");
        bool inserted = false;
        Slot& slot = m_index.Append(order, &inserted);
        slot.key.assign(reinterpret_cast<const char*>(entry), keyLength);
        slot.offset = offset;
        slot.size = length;
        previous.swap(order);
        live += length;
        largest = std::max(largest, length);
    }
    // The stored largest size may be too small in a foreign file; later code
    // relies on it being an upper bound.
    if (LargestRecordSize() < largest)
        PutI32(m_header.data() + kOffLargest, largest);
    m_index.ForEachSlot([this](const Slot& slot) { m_largestCount += slot.size == LargestRecordSize() ? 1 : 0; });
    m_liveBytes = live;
    m_diskEnd = m_end = m_recordsStart = size;
    // The on-disk copy of header and index exactly as read (1.6 MB for
    // 100 000 keys: taken over, not copied).
    image.resize(size_t(indexEnd));
    m_diskImage = std::move(image);
}

// Temporary files of an interrupted compaction of this file ("<file>-YDF" and
// the temporary file's own inode number, a name no other file has) are
// removed once the file is open for writing alone, when no compaction of it
// can be under way; so are its journals set aside more than 30 days ago.
void CYdf::RemoveStaleTemps()
{
    const std::string folder = tbfile::FolderOf(m_target);
    const std::string name = m_target.substr(m_target.find_last_of('/') + 1);
    const std::string prefix = name + "-YDF";
    const std::string asidePrefix = name + "-journal-set-aside-";
    auto names = m_files->List(folder);
    if (!names.ok())
        return;
    const long now = long(std::time(nullptr));
    bool removed = false;
    for (const auto& entry : names.value) {
        const std::string path = folder + "/" + entry;
        bool stale = false;
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            const tbfile::PathInfo info = m_files->Inspect(path);
            stale = info.kind == tbfile::PathKind::Regular && tbfile::IsTempName(entry, prefix, info.id.inode);
        } else if (entry.compare(0, asidePrefix.size(), asidePrefix) == 0) {
            const char* digits = entry.c_str() + asidePrefix.size();
            char* end = nullptr;
            const long when = std::strtol(digits, &end, 10);
            stale = end != digits && (*end == '\0' || *end == '-') && now - when > kSetAsideKeptSeconds &&
                    m_files->Inspect(path).kind == tbfile::PathKind::Regular;
        }
        if (stale && m_files->Remove(path) == 0)
            removed = true;
    }
    if (removed)
        m_files->SyncFolder(folder);
}

// Bytes past the last record the index names were written by a writer that
// never got to its close (it was killed, say, after writing records early):
// no state of the file holds them. The only writer, just opened, cuts them.
void CYdf::CutUnnamedTail()
{
    int64_t end = kHeaderSize + int64_t(Capacity()) * m_entrySize;
    m_index.ForEachSlot([&end](const Slot& slot) { end = std::max(end, int64_t(slot.offset) + slot.size); });
    if (m_diskEnd > end && m_file->Truncate(end) == 0) {
        m_diskEnd = m_end = m_recordsStart = end;
        m_file->Sync();
    }
}

int32_t CYdf::WriteImage(const std::vector<uint8_t>& image)
{
    auto written = m_file->WriteAt(image.data(), int64_t(image.size()), 0);
    int32_t code = written.error;
    if (code == 0 && written.value != int64_t(image.size()))
        code = tbfile::kErrDiskFull;
    return code == 0 ? m_file->Sync() : code;
}

void CYdf::CutBack()
{
    if (m_file && (m_access & GENERIC_WRITE) && !m_newStateKept && !m_compactPlaced && m_diskEnd > m_recordsStart &&
        m_file->Truncate(m_recordsStart) == 0)
        m_file->Sync();
}

void CYdf::Close()
{
    if (!IsOpen()) {
        Reset(0);
        return;
    }
    bool failed = false;
    int code = 0;
    std::string text;
    try {
        Persist();
    } catch (const CYdfException& e) {
        failed = true;
        code = e.Code();
        text = e.Text();
        text += m_newStateKept ? " The changes of this close are kept: they are completed when the file is next opened."
                               : " The file keeps the state of its last close.";
        CutBack();
    }
    Reset(0);
    if (failed)
        ThrowYdfText(code, text.c_str());
}

void CYdf::Abandon()
{
    CutBack();
    Reset(0);
}
