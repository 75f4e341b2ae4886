#include "datafile/Ydf.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "datafile/Cp1252.h"
#include "datafile/KeyOrder.h"
#include "datafile/PathParts.h"

using namespace ydf;

namespace {

constexpr uint32_t kAccessMask = GENERIC_READ | GENERIC_WRITE;
constexpr uint32_t kShareMask = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr size_t kCopyBuffer = 1 << 20;

[[noreturn]] void ThrowDamaged(const char* why)
{
    std::string text = std::string(kYdfDamagedText) + ": " + why;
    ThrowYdfText(tbfile::kErrFileCorrupt, text.c_str());
}

[[noreturn]] void ThrowTooLarge()
{
    ThrowYdfText(tbfile::kErrFileTooLarge, kYdfTooLargeText);
}

// Closes a handle unless released; used while an open or a compaction can fail.
struct HandleGuard {
    tbfile::Handle handle;
    std::string removeOnFailure;
    ~HandleGuard()
    {
        if (handle != tbfile::kInvalidHandle) {
            tbfile::Close(handle);
            if (!removeOnFailure.empty())
                tbfile::DeleteFile(removeOnFailure.c_str());
        }
    }
    tbfile::Handle Release()
    {
        tbfile::Handle h = handle;
        handle = tbfile::kInvalidHandle;
        return h;
    }
};

// The journal beside a data file holds the header and index image that is about
// to be written over the start of the file, so that a write cut short by a
// crash or a power cut is completed on the next open:
//   8 bytes  magic "YDFJRNL1"
//   4 bytes  image length (little-endian)
//   n bytes  image
//   4 bytes  CRC-32 of everything before it (little-endian)
constexpr char kJournalMagic[8] = {'Y', 'D', 'F', 'J', 'R', 'N', 'L', '1'};
constexpr int64_t kJournalOverhead = 8 + 4 + 4;

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc32(const uint8_t* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = kCrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string JournalPath(const std::string& path)
{
    return path + "-journal";
}

std::string FolderOf(const std::string& path)
{
    CPathParts parts(path.c_str());
    return parts.driveDir.empty() ? std::string(".") : parts.driveDir;
}

enum class JournalState { Missing, Broken, Complete };

// Reads the journal at path; image receives its image when it is complete.
// A journal that exists but cannot be opened is reported as a system error.
JournalState ReadJournal(const std::string& path, std::vector<uint8_t>* image)
{
    tbfile::OpenResult j =
        tbfile::Open(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (j.handle == tbfile::kInvalidHandle) {
        if (j.error == tbfile::kErrFileNotFound)
            return JournalState::Missing;
        ThrowYdfSystemError(j.error);
    }
    HandleGuard guard{j.handle, {}};
    int64_t size = tbfile::Size(j.handle);
    if (size < kJournalOverhead + kHeaderSize || size > kJournalOverhead + kMaxFileSize)
        return JournalState::Broken;
    std::vector<uint8_t> bytes(size_t(size), 0);
    if (tbfile::ReadAt(j.handle, bytes.data(), size, 0) != size)
        return JournalState::Broken;
    int64_t length = GetU32(bytes.data() + 8);
    if (std::memcmp(bytes.data(), kJournalMagic, sizeof kJournalMagic) != 0 ||
        length != size - kJournalOverhead ||
        GetU32(bytes.data() + size - 4) != Crc32(bytes.data(), size_t(size - 4)))
        return JournalState::Broken;
    image->assign(bytes.begin() + 12, bytes.end() - 4);
    return JournalState::Complete;
}

// Removes the journal beside path. Its removal need not succeed: a journal
// left behind holds the image that is on disk, and replaying it changes nothing.
void RemoveJournal(const std::string& path)
{
    if (tbfile::DeleteFile(JournalPath(path).c_str()))
        tbfile::FlushFolder(FolderOf(path));
}

}  // namespace

CYdf::CYdf(const char* path, int16_t keyType, int32_t disposition, int32_t openFlags)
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
    return Count();
}

int32_t CYdf::Capacity() const
{
    return GetI32(m_header.data() + kOffCapacity);
}

int32_t CYdf::LargestRecordSize() const
{
    return GetI32(m_header.data() + kOffLargest);
}

int32_t CYdf::Count() const
{
    return GetI32(m_header.data() + kOffCount);
}

void CYdf::SetCount(int32_t count)
{
    PutI32(m_header.data() + kOffCount, count);
}

void CYdf::SetCapacity(int32_t capacity)
{
    PutI32(m_header.data() + kOffCapacity, capacity);
}

void CYdf::Reset(int16_t keyType)
{
    m_grown = false;
    m_dirty = false;
    m_handle = tbfile::kInvalidHandle;
    m_index.clear();
    m_index.shrink_to_fit();
    m_diskImage.clear();
    m_diskImage.shrink_to_fit();
    KeyCursor = 0;
    m_header.fill(0);
    PutI16(m_header.data() + kOffKeyType, keyType);
    PutI32(m_header.data() + kOffEntrySize, ydf::EntrySize(keyType));
    SetCapacity(kInitialCapacity);
    std::memcpy(m_header.data() + kOffFormatTag, kFormatTag, sizeof kFormatTag - 1);
    m_path.clear();
    m_access = m_share = 0;
    m_fileSize = 0;
    m_liveBytes = 0;
    m_largestCount = 0;
    m_keyWidth = ydf::KeyWidth(keyType);
    m_entrySize = ydf::EntrySize(keyType);
}

void CYdf::RecordError()
{
    LastErrorCode = tbfile::LastError();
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
    std::string shortName(path, 0, 127);
    PreparedException().SetFileName(shortName.c_str());
    if (keyType < 0 || keyType > 10)
        ThrowYdfError(kYdfKeyTypeMismatch);

    uint32_t access = uint32_t(openFlags) & kAccessMask;
    uint32_t share = uint32_t(openFlags) & kShareMask;
    tbfile::OpenResult opened = tbfile::Open(name.c_str(), access, share, disposition);
    LastErrorCode = opened.error;
    SystemErrorText(opened.error, LastErrorText, sizeof LastErrorText);
    if (opened.handle == tbfile::kInvalidHandle) {
        // Failures on removable and optical media say so, whatever the cause.
        CPathParts parts(name.c_str());
        auto drive = static_cast<tbfile::DriveType>(parts.driveType);
        if (drive == tbfile::DriveType::Removable)
            ThrowYdfError(kYdfDriveNotReady);
        if (drive == tbfile::DriveType::CdRom)
            ThrowYdfError(kYdfDriveNotWritable);
        PreparedException().SetSystemError(LastErrorText, LastErrorCode);
        throw CYdfException(PreparedException());
    }
    bool fresh = !opened.existed || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    HandleGuard guard{opened.handle, opened.existed ? std::string() : name};
    Reset(keyType);
    m_handle = opened.handle;
    m_access = access;
    m_share = share;
    m_path = name;
    try {
        if (fresh) {
            // A journal beside a new or emptied file belongs to its former content.
            if ((access & GENERIC_WRITE) && tbfile::Inspect(JournalPath(name).c_str()).exists)
                RemoveJournal(name);
            CreateLayout(keyType);
        } else {
            Load(keyType, RecoverJournal());
        }
    } catch (...) {
        Reset(0);
        throw;  // the guard closes the handle (and removes a file made here)
    }
    guard.Release();
    return true;
}

// A new (or emptied) file: header and an empty index area, written at once.
void CYdf::CreateLayout(int16_t keyType)
{
    if (keyType == 0)
        ThrowYdfError(kYdfKeyTypeMismatch);  // a new file needs a key type
    if (!(m_access & GENERIC_WRITE))
        ThrowYdfSystemError(tbfile::kErrAccessDenied);
    m_index.assign(size_t(kInitialCapacity) * size_t(m_entrySize), 0);
    std::vector<uint8_t> image = Image();
    int64_t written = tbfile::WriteAt(m_handle, image.data(), int64_t(image.size()), 0);
    RecordError();
    if (written != int64_t(image.size()) || !tbfile::Flush(m_handle)) {
        int32_t code = tbfile::LastError() ? tbfile::LastError() : tbfile::kErrDiskFull;
        ThrowYdfSystemError(code);
    }
    m_diskImage = std::move(image);
    m_fileSize = int64_t(m_diskImage.size());
}

// A journal beside an existing file means that a write of its header and index
// may have been cut short. A complete journal is written over the start of the
// file (or, without write access, its image is used in place of the file's first
// bytes, which are then returned); an incomplete one means that the write never
// began, and it is removed.
std::vector<uint8_t> CYdf::RecoverJournal()
{
    std::string journal = JournalPath(m_path);
    std::vector<uint8_t> image;
    JournalState state = ReadJournal(journal, &image);
    if (state == JournalState::Missing)
        return {};
    if (!(m_access & GENERIC_WRITE)) {
        if (state == JournalState::Complete)
            return image;
        return {};
    }
    if (state == JournalState::Complete) {
        int64_t written = tbfile::WriteAt(m_handle, image.data(), int64_t(image.size()), 0);
        RecordError();
        if (written != int64_t(image.size()) || !tbfile::Flush(m_handle)) {
            // The journal stays for the next attempt.
            int32_t code = tbfile::LastError() ? tbfile::LastError() : tbfile::kErrDiskFull;
            LastErrorCode = code;
            ThrowYdfSystemError(code);
        }
    }
    RemoveJournal(m_path);
    return {};
}

// An existing file: header and index are read and checked before any use.
// startImage, when not empty, stands for the first bytes of the file.
void CYdf::Load(int16_t keyType, const std::vector<uint8_t>& startImage)
{
    int64_t size = tbfile::Size(m_handle);
    if (size < 0)
        ThrowYdfSystemError(tbfile::LastError());
    auto readStart = [&](uint8_t* to, int64_t count, int64_t offset) -> int64_t {
        int64_t fromImage = std::clamp<int64_t>(int64_t(startImage.size()) - offset, 0, count);
        if (fromImage > 0)
            std::memcpy(to, startImage.data() + offset, size_t(fromImage));
        if (fromImage == count)
            return count;
        int64_t got = tbfile::ReadAt(m_handle, to + fromImage, count - fromImage, offset + fromImage);
        return got < 0 ? (fromImage > 0 ? fromImage : -1) : fromImage + got;
    };
    int64_t got = readStart(m_header.data(), std::min<int64_t>(size, kHeaderSize), 0);
    RecordError();
    if (got < 0)
        ThrowYdfSystemError(tbfile::LastError());
    std::fill(m_header.begin() + got, m_header.end(), uint8_t(0));
    int16_t fileType = KeyType();
    if (keyType != 0 && fileType != keyType)
        ThrowYdfError(kYdfKeyTypeMismatch);

    if (size < kHeaderSize || got != kHeaderSize)
        ThrowDamaged("the header is incomplete");
    if (size > kMaxFileSize)
        ThrowDamaged("the file is longer than the format allows");
    if (fileType < 1 || fileType > 10)
        ThrowDamaged("unknown key type");
    m_keyWidth = ydf::KeyWidth(fileType);
    m_entrySize = ydf::EntrySize(fileType);
    if (GetI32(m_header.data() + kOffEntrySize) != m_entrySize)
        ThrowDamaged("the index entry size does not match the key type");
    int32_t capacity = Capacity(), count = Count();
    if (capacity < 0 || count < 0 || count > capacity)
        ThrowDamaged("the entry count does not fit the index capacity");
    int64_t indexEnd = kHeaderSize + int64_t(capacity) * m_entrySize;
    if (indexEnd > size)
        ThrowDamaged("the index area reaches past the end of the file");

    m_index.assign(size_t(capacity) * size_t(m_entrySize), 0);
    got = readStart(m_index.data(), int64_t(m_index.size()), kHeaderSize);
    RecordError();
    if (got != int64_t(m_index.size()))
        ThrowYdfSystemError(tbfile::LastError() ? tbfile::LastError() : tbfile::kErrIoDevice);

    int64_t live = 0;
    int32_t largest = 0;
    for (int32_t p = 0; p < count; ++p) {
        const uint8_t* entry = Entry(p);
        int32_t offset = EntryOffset(p), length = EntryLength(p);
        if (fileType != 1 && std::memchr(entry, 0, size_t(m_keyWidth)) == nullptr)
            ThrowDamaged("a key is not terminated");
        if (offset < 0 || length < 0)
            ThrowDamaged("a record has a negative offset or size");
        if (length > 0 && (offset < indexEnd || int64_t(offset) + length > size))
            ThrowDamaged("a record lies outside the record area");
        if (length == 0 && offset > size)
            ThrowDamaged("a record lies outside the record area");
        if (p > 0 && CompareKeys(Entry(p - 1), fileType == 1 ? static_cast<const void*>(entry)
                                                                : reinterpret_cast<const char*>(entry)) >= 0)
            ThrowDamaged("the index keys are out of order");
        live += length;
        largest = std::max(largest, length);
    }
    // The stored largest size may be too small in a foreign file; later code
    // relies on it being an upper bound.
    if (LargestRecordSize() < largest)
        PutI32(m_header.data() + kOffLargest, largest);
    for (int32_t p = 0; p < count; ++p)
        m_largestCount += EntryLength(p) == LargestRecordSize() ? 1 : 0;
    m_liveBytes = live;
    m_fileSize = size;
    m_diskImage.assign(m_header.begin(), m_header.end());
    m_diskImage.insert(m_diskImage.end(), m_index.begin(), m_index.end());
    // Restore the on-disk copy of the header exactly as read.
    readStart(m_diskImage.data(), kHeaderSize, 0);
}

std::vector<uint8_t> CYdf::Image() const
{
    std::vector<uint8_t> image(m_header.begin(), m_header.end());
    image.insert(image.end(), m_index.begin(), m_index.end());
    return image;
}

void CYdf::Close()
{
    if (!IsOpen()) {
        Reset(0);
        return;
    }
    bool failed = false;
    CYdfException failure;
    try {
        Persist();
    } catch (const CYdfException& e) {
        failed = true;
        failure = e;
    }
    tbfile::Close(m_handle);
    Reset(0);
    if (failed)
        throw failure;
}

// Writes the journal that protects the coming in-place write of image, flushed
// together with its folder entry. On failure nothing is left of it.
void CYdf::WriteJournal(const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(image.size() + size_t(kJournalOverhead));
    bytes.insert(bytes.end(), kJournalMagic, kJournalMagic + sizeof kJournalMagic);
    uint8_t number[4];
    PutI32(number, int32_t(image.size()));
    bytes.insert(bytes.end(), number, number + 4);
    bytes.insert(bytes.end(), image.begin(), image.end());
    PutI32(number, int32_t(Crc32(bytes.data(), bytes.size())));
    bytes.insert(bytes.end(), number, number + 4);

    std::string journal = JournalPath(m_path);
    tbfile::OpenResult j = tbfile::Open(journal.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0600);
    if (j.handle == tbfile::kInvalidHandle) {
        LastErrorCode = j.error;
        ThrowYdfSystemError(j.error);
    }
    int64_t written = tbfile::WriteAt(j.handle, bytes.data(), int64_t(bytes.size()), 0);
    bool ok = written == int64_t(bytes.size()) && tbfile::Flush(j.handle);
    int32_t code = tbfile::LastError();
    tbfile::Close(j.handle);
    ok = ok && tbfile::FlushFolder(FolderOf(m_path));
    if (!ok) {
        code = code ? code : (tbfile::LastError() ? tbfile::LastError() : tbfile::kErrDiskFull);
        tbfile::DeleteFile(journal.c_str());
        LastErrorCode = code;
        ThrowYdfSystemError(code);
    }
}

// Brings header and index to disk: records first, then the index that names
// them, each flushed. The index is written in place under the protection of the
// journal. A failed index write puts the previous one back; should even that
// fail, the journal stays and the next open completes the new index.
void CYdf::Persist()
{
    if (!(m_access & GENERIC_WRITE))
        return;
    if (m_grown) {
        CompactFile();
        return;
    }
    if (!m_dirty)
        return;
    if (!tbfile::Flush(m_handle))
        ThrowYdfSystemError(tbfile::LastError());
    std::vector<uint8_t> image = Image();
    WriteJournal(image);
    int64_t written = tbfile::WriteAt(m_handle, image.data(), int64_t(image.size()), 0);
    int32_t code = tbfile::LastError();
    bool ok = written == int64_t(image.size()) && tbfile::Flush(m_handle);
    if (!ok) {
        if (code == 0 || written == int64_t(image.size()))
            code = tbfile::LastError() ? tbfile::LastError() : tbfile::kErrDiskFull;
        // The journal still holds the new image, so a crash while the previous
        // one is put back is completed forwards on the next open.
        int64_t back = tbfile::WriteAt(m_handle, m_diskImage.data(), int64_t(m_diskImage.size()), 0);
        if (back == int64_t(m_diskImage.size()) && tbfile::Flush(m_handle))
            RemoveJournal(m_path);
        LastErrorCode = code;
        ThrowYdfSystemError(code);
    }
    RemoveJournal(m_path);
    m_diskImage = std::move(image);
    m_dirty = false;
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

// Builds the compacted file beside the data file, flushes it and renames it
// over the data file, so the file on disk is always either the state of the
// last close or the compacted one.
void CYdf::CompactFile()
{
    CPathParts parts(m_path.c_str());
    std::string folder = parts.driveDir.empty() ? std::string(".") : parts.driveDir;
    std::string tempPath;
    tbfile::Handle temp = tbfile::MakeTempFile(folder, "YDF", &tempPath);
    if (temp == tbfile::kInvalidHandle)
        ThrowYdfSystemError(tbfile::LastError());
    HandleGuard guard{temp, tempPath};

    const int32_t count = Count();
    const int64_t indexEnd = kHeaderSize + int64_t(Capacity()) * m_entrySize;
    std::vector<uint8_t> index = m_index;
    int64_t next = indexEnd;
    int32_t largest = 0;
    for (int32_t p = 0; p < count; ++p) {
        uint8_t* entry = index.data() + size_t(p) * size_t(m_entrySize);
        int32_t length = GetI32(entry + m_keyWidth + 4);
        if (next + length > kMaxFileSize)
            ThrowTooLarge();
        PutI32(entry + m_keyWidth, int32_t(next));
        next += length;
        largest = std::max(largest, length);
    }
    std::array<uint8_t, 356> header = m_header;
    PutI32(header.data() + kOffLargest, largest);
    std::vector<uint8_t> image(header.begin(), header.end());
    image.insert(image.end(), index.begin(), index.end());

    auto fail = [](int64_t done, int64_t wanted) {
        (void)done;
        (void)wanted;
        int32_t code = tbfile::LastError() ? tbfile::LastError() : tbfile::kErrDiskFull;
        LastErrorCode = code;
        ThrowYdfSystemError(code);
    };
    int64_t w = tbfile::WriteAt(temp, image.data(), int64_t(image.size()), 0);
    if (w != int64_t(image.size()))
        fail(w, int64_t(image.size()));

    // Records in key order, gathered into one buffer and written in large runs.
    std::vector<uint8_t> buffer(kCopyBuffer);
    size_t used = 0;
    int64_t outPos = indexEnd;
    auto flushBuffer = [&]() {
        if (used == 0)
            return;
        int64_t n = tbfile::WriteAt(temp, buffer.data(), int64_t(used), outPos);
        if (n != int64_t(used))
            fail(n, int64_t(used));
        outPos += int64_t(used);
        used = 0;
    };
    for (int32_t p = 0; p < count;) {
        // Records that lie back to back in the old file are read in one run.
        int64_t from = EntryOffset(p);
        int64_t left = EntryLength(p);
        for (++p; p < count && EntryLength(p) > 0 && EntryOffset(p) == from + left &&
                  left + EntryLength(p) <= int64_t(kCopyBuffer);
             ++p)
            left += EntryLength(p);
        while (left > 0) {
            if (used == buffer.size())
                flushBuffer();
            int64_t chunk = std::min<int64_t>(left, int64_t(buffer.size() - used));
            int64_t r = tbfile::ReadAt(m_handle, buffer.data() + used, chunk, from);
            if (r != chunk) {
                int32_t code = tbfile::LastError() ? tbfile::LastError() : tbfile::kErrIoDevice;
                ThrowYdfSystemError(code);
            }
            used += size_t(chunk);
            from += chunk;
            left -= chunk;
        }
    }
    flushBuffer();
    if (!tbfile::Flush(temp))
        fail(0, 0);
    tbfile::SetMode(temp, tbfile::Mode(m_handle));
    if (!tbfile::TakeShareLocks(temp, m_access, m_share))
        ThrowYdfSystemError(tbfile::kErrSharingViolation);
    if (!tbfile::RenameFile(tempPath.c_str(), m_path.c_str()))
        ThrowYdfSystemError(tbfile::LastError());

    // The compacted file is now the data file.
    tbfile::Close(m_handle);
    m_handle = guard.Release();
    m_index = std::move(index);
    m_header = header;
    m_diskImage = std::move(image);
    m_fileSize = next;
    m_largestCount = 0;
    for (int32_t p = 0; p < count; ++p)
        m_largestCount += EntryLength(p) == largest ? 1 : 0;
    m_grown = false;
    m_dirty = false;
    if (!tbfile::FlushFolder(folder))
        ThrowYdfSystemError(tbfile::LastError());
}

void CYdf::CopyKey(uint8_t* dest, const void* key) const
{
    if (dest == nullptr || key == nullptr)
        ThrowYdfSystemError(tbfile::kErrInvalidParameter);
    std::memset(dest, 0, size_t(m_keyWidth));
    int16_t type = KeyType();
    if (type == 1) {
        std::memcpy(dest, key, 4);
    } else if (type >= 2 && type <= 10) {
        const char* text = static_cast<const char*>(key);
        size_t n = strnlen(text, size_t(m_keyWidth));
        if (n > size_t(m_keyWidth) - 1)
            ThrowYdfError(kYdfKeyTypeMismatch);
        std::memcpy(dest, text, n);
    }
}

int CYdf::CompareKeys(const uint8_t* stored, const void* key) const
{
    int16_t type = KeyType();
    if (type == 1) {
        uint32_t a = GetU32(stored), b = GetU32(static_cast<const uint8_t*>(key));
        return a > b ? 1 : (a < b ? -1 : 0);
    }
    if (type >= 2 && type <= 10)
        return CompareTextKeys(reinterpret_cast<const char*>(stored), static_cast<const char*>(key));
    return 0;
}

int32_t CYdf::SearchKey(const void* key, bool* found) const
{
    int32_t low = 0, high = Count();
    *found = false;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        int c = CompareKeys(Entry(middle), key);
        if (c == 0) {
            *found = true;
            return middle;
        }
        if (c > 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

int32_t CYdf::FindKey(const void* key) const
{
    bool found;
    int32_t p = SearchKey(key, &found);
    return found ? p : kNotFound;
}

int32_t CYdf::InsertKey(const uint8_t* key, bool* inserted)
{
    int32_t count = Count(), capacity = Capacity();
    if (count >= capacity) {
        int64_t grown = int64_t(capacity) + kGrowStep;
        if (kHeaderSize + grown * m_entrySize + m_liveBytes > kMaxFileSize)
            ThrowTooLarge();
        try {
            m_index.resize(size_t(grown) * size_t(m_entrySize), 0);
        } catch (const std::bad_alloc&) {
            ThrowYdfError(kYdfUnknownError);
        }
        SetCapacity(int32_t(grown));
        m_grown = true;
    }
    bool found;
    int32_t p = SearchKey(key, &found);
    *inserted = !found;
    if (!found) {
        uint8_t* at = Entry(p);
        std::memmove(at + m_entrySize, at, size_t(count - p) * size_t(m_entrySize));
        std::memset(at, 0, size_t(m_entrySize));
        SetCount(count + 1);
    }
    return p;
}

void CYdf::RemoveEntry(int32_t p)
{
    int32_t count = Count();
    uint8_t* at = Entry(p);
    std::memmove(at, at + m_entrySize, size_t(count - 1 - p) * size_t(m_entrySize));
    std::memset(Entry(count - 1), 0, size_t(m_entrySize));
    SetCount(count - 1);
}

int32_t CYdf::RecomputeLargest() const
{
    int32_t largest = 0;
    for (int32_t p = 0; p < Count(); ++p)
        largest = std::max(largest, EntryLength(p));
    return largest;
}

// The largest record size is kept with a count of the records that have it, so
// that a deletion scans the index only when the last such record goes.
void CYdf::CountSize(int32_t length)
{
    if (length > LargestRecordSize()) {
        PutI32(m_header.data() + kOffLargest, length);
        m_largestCount = 1;
    } else if (length == LargestRecordSize()) {
        ++m_largestCount;
    }
}

void CYdf::ForgetSize(int32_t length, bool recompute)
{
    if (length != LargestRecordSize() || m_largestCount == 0)
        return;
    if (--m_largestCount == 0 && recompute) {
        int32_t largest = RecomputeLargest();
        PutI32(m_header.data() + kOffLargest, largest);
        for (int32_t p = 0; p < Count(); ++p)
            m_largestCount += EntryLength(p) == largest ? 1 : 0;
    }
}

void CYdf::WriteData(const void* key, const void* data, int32_t length)
{
    if (!IsOpen())
        return;
    if (length < 0 || (data == nullptr && length > 0))
        ThrowYdfSystemError(tbfile::kErrInvalidParameter);
    CopyKey(m_keyBuffer.data(), key);
    if (!(m_access & GENERIC_WRITE))
        ThrowYdfSystemError(tbfile::kErrAccessDenied);

    bool inserted;
    int32_t p = InsertKey(m_keyBuffer.data(), &inserted);
    std::array<uint8_t, 520> saved;
    std::memcpy(saved.data(), Entry(p), size_t(m_entrySize));
    int32_t oldOffset = EntryOffset(p), oldLength = EntryLength(p);
    // A record is rewritten in place only when it keeps its size: a shorter
    // record written over a longer one would leave the index on disk naming a
    // mix of new and old bytes until the next close.
    bool append = length != oldLength;
    int64_t offset = append ? m_fileSize : oldOffset;
    if (inserted && length == 0)
        offset = 0;
    auto undoEntry = [&]() {
        if (inserted)
            RemoveEntry(p);
        else
            std::memcpy(Entry(p), saved.data(), size_t(m_entrySize));
    };
    if (offset + length > kMaxFileSize ||
        kHeaderSize + int64_t(Capacity()) * m_entrySize + m_liveBytes - oldLength + length > kMaxFileSize) {
        undoEntry();
        ThrowTooLarge();
    }

    // Bytes about to be overwritten in place, to put back if the write fails.
    std::vector<uint8_t> previous;
    if (!append && length > 0) {
        previous.resize(size_t(length));
        if (tbfile::ReadAt(m_handle, previous.data(), length, offset) != length)
            previous.clear();
    }
    int64_t written = length > 0 ? tbfile::WriteAt(m_handle, data, length, offset) : 0;
    RecordError();
    if (written != length) {
        int32_t code = tbfile::LastError() ? tbfile::LastError() : tbfile::kErrDiskFull;
        if (append)
            tbfile::Truncate(m_handle, m_fileSize);
        else if (!previous.empty())
            tbfile::WriteAt(m_handle, previous.data(), int64_t(previous.size()), offset);
        undoEntry();
        LastErrorCode = code;
        ThrowYdfSystemError(code);
    }
    uint8_t* entry = Entry(p);
    std::memcpy(entry, m_keyBuffer.data(), size_t(m_keyWidth));
    PutI32(entry + m_keyWidth, int32_t(offset));
    PutI32(entry + m_keyWidth + 4, length);
    if (append)
        m_fileSize = offset + length;
    m_liveBytes += int64_t(length) - oldLength;
    if (!inserted)
        ForgetSize(oldLength, false);  // the header value may stay larger than needed
    CountSize(length);
    PutI32(m_header.data() + kOffFlags, int32_t(GetU32(m_header.data() + kOffFlags) | 1u));
    m_dirty = true;
}

int32_t CYdf::ReadData(const void* key, void* buffer, int32_t length)
{
    if (!IsOpen())
        return 0;
    CopyKey(m_keyBuffer.data(), key);
    int32_t p = FindKey(m_keyBuffer.data());
    if (p == kNotFound || buffer == nullptr || length <= 0)
        return 0;
    int32_t n = std::min(EntryLength(p), length);
    if (n <= 0)
        return 0;
    int64_t got = tbfile::ReadAt(m_handle, buffer, n, EntryOffset(p));
    RecordError();
    return got > 0 ? int32_t(got) : 0;
}

bool CYdf::DeleteData(const void* key)
{
    if (key == nullptr || !IsOpen() || !(m_access & GENERIC_WRITE))
        return false;
    int32_t p = FindKey(key);
    if (p == kNotFound)
        return false;
    int32_t length = EntryLength(p);
    RemoveEntry(p);
    m_liveBytes -= length;
    ForgetSize(length, true);
    m_dirty = true;
    return true;
}

bool CYdf::GetNextKey(void* buffer, int32_t length)
{
    if (buffer == nullptr || length <= 0)
        return false;
    std::memset(buffer, 0, size_t(length));
    if (KeyCursor < 0 || KeyCursor >= Count())
        return false;
    const uint8_t* entry = Entry(KeyCursor);
    if (KeyType() == 1) {
        if (length < 4)
            return false;
        std::memcpy(buffer, entry, 4);
    } else {
        size_t n = strnlen(reinterpret_cast<const char*>(entry), size_t(m_keyWidth));
        n = std::min(n, size_t(length) - 1);
        std::memcpy(buffer, entry, n);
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
    PutI32(bytes, defaultValue);
    ReadData(key, bytes, 4);
    return GetI32(bytes);
}

void CYdf::WriteString(const void* key, const char* text)
{
    if (text == nullptr)
        return;
    size_t n = std::strlen(text);
    if (n == 0)
        return;
    if (n >= size_t(kMaxFileSize))
        ThrowTooLarge();
    WriteData(key, text, int32_t(n + 1));
}

char* CYdf::ReadString(const void* key, char* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return buffer;
    std::memset(buffer, 0, size_t(size));
    int32_t n = ReadData(key, buffer, size);
    buffer[std::min(n, size - 1)] = '\0';
    return buffer;
}

int32_t CYdf::HashKey(const char* text)
{
    if (text == nullptr)
        return 0;
    return HashKey(static_cast<const void*>(text), int32_t(std::strlen(text)));
}

int32_t CYdf::HashKey(const void* data, int32_t length)
{
    uint8_t buffer[256] = {};
    if (data == nullptr || length <= 0)
        return 0;
    length = std::min(length, 256);
    std::memcpy(buffer, data, size_t(length));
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
