#include "cli/StoreFile.h"

#include "datafile/Cp1252.h"
#include "datafile/Guiddatafile.h"
#include "datafile/KeyOrder.h"
#include "datafile/YdfFormat.h"

#include <cerrno>
#include <sys/stat.h>

namespace tbcli {

namespace {

constexpr int kStoreKeyType = 3;
constexpr std::size_t kMaxIdLength = 7;
constexpr std::size_t kMaxDescriptionLength = 47;

std::string Describe(const CYdfException& e)
{
    return std::string(e.Text()) + " (error " + std::to_string(e.Code()) + ")";
}

[[noreturn]] void ThrowOpenFailure(const std::string& path, const CYdfException& e, bool writing)
{
    if (writing && e.Code() == tbfile::kErrSharingViolation)
        throw StoreError{"the store file " + path +
                         " is open for writing in another program (Tallybox keeps its store file open while its "
                         "window is open); close it and try again. Nothing was changed"};
    if (e.Code() == kYdfKeyTypeMismatch)
        throw StoreError{path + " is not a store file: its keys are not of the store file's kind (key type 3)"};
    throw StoreError{(writing ? "cannot open the store file " : "cannot read the store file ") + path + ": " +
                     Describe(e) + (writing ? "; nothing was changed" : "")};
}

// Folders of a new store file, made as the window makes them.
void MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return; // opening the file then reports the real failure
    }
}

std::string FieldText(const char* field, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && field[n])
        ++n;
    return Cp1252ToUtf8(std::string_view(field, n));
}

std::vector<std::string> Keys(CYdf& file)
{
    std::vector<std::string> keys;
    char key[512] = {};
    file.KeyCursor = 0;
    while (file.GetNextKey(key, sizeof key))
        keys.emplace_back(key);
    return keys;
}

} // namespace

std::optional<std::string> CheckId(const std::string& id)
{
    std::string bytes;
    if (id.empty())
        return "the ID is empty";
    if (!Utf8ToCp1252(id, bytes))
        return "the ID holds a character that Windows-1252 cannot hold";
    if (bytes.size() > kMaxIdLength)
        return "the ID '" + id + "' is longer than 7 characters";
    if (bytes[0] == '~')
        return "an ID cannot begin with '~' (such keys hold Tallybox's settings)";
    for (unsigned char c : bytes)
        if (c < 0x20 || c == 0x7F)
            return "the ID holds a control character";
    return std::nullopt;
}

std::optional<std::string> CheckDescription(const std::string& description)
{
    std::string bytes;
    if (!Utf8ToCp1252(description, bytes))
        return "the description holds a character that Windows-1252 cannot hold";
    if (bytes.size() > kMaxDescriptionLength)
        return "the description is " + std::to_string(bytes.size()) + " characters long; at most 47 fit";
    for (unsigned char c : bytes)
        if (c < 0x20 || c == 0x7F)
            return "the description holds a control character";
    return std::nullopt;
}

StoreFile::StoreFile(const std::string& path, Access access) : FPath(path)
{
    try {
        if (access == Access::Write) {
            MakeFolders(path);
            FFile = std::make_unique<TGuidDataFile>(path.c_str());
        } else {
            FFile = std::make_unique<CYdf>(path.c_str(), int16_t(kStoreKeyType), OPEN_EXISTING,
                                           int32_t(GENERIC_READ | FILE_SHARE_READ | FILE_SHARE_WRITE));
        }
    } catch (const CYdfException& e) {
        ThrowOpenFailure(path, e, access == Access::Write);
    }
}

StoreFile::~StoreFile()
{
    // A writer that changed records but did not get to Close() failed
    // half-way: its index is not written back, so the file keeps the state of
    // its last close (records appended since then are dead space). The object
    // is let go unclosed; its descriptor and lock end with the process.
    if (FFile && FChanged && FFile->IsOpen())
        (void)FFile.release();
}

bool StoreFile::Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

StoredEntries StoreFile::Entries() const
{
    StoredEntries entries;
    try {
        for (const std::string& key : Keys(*FFile)) {
            if (key.empty() || key[0] == '~')
                continue;
            TStoredGuid record;
            uint8_t bytes[TStoredGuid::kSize] = {};
            const int32_t n = FFile->ReadData(key.c_str(), bytes, TStoredGuid::kSize);
            record.Deserialise(bytes, n < 0 ? 0 : n);
            entries.push_back({Cp1252ToUtf8(key), FieldText(record.guid, sizeof record.guid),
                               FieldText(record.description, sizeof record.description)});
        }
    } catch (const CYdfException& e) {
        throw StoreError{"reading the store file " + FPath + " failed: " + Describe(e)};
    }
    return entries;
}

std::optional<StoredEntry> StoreFile::Find(const std::string& id) const
{
    std::string key;
    if (!Utf8ToCp1252(id, key))
        return std::nullopt;
    for (StoredEntry& entry : Entries()) {
        std::string stored;
        Utf8ToCp1252(entry.id, stored);
        if (CompareTextKeys(stored.c_str(), key.c_str()) == 0)
            return entry;
    }
    return std::nullopt;
}

void StoreFile::Put(const StoredEntry& entry)
{
    std::string key, description;
    if (CheckId(entry.id) || CheckDescription(entry.description) || entry.guid.size() != 36)
        throw StoreError{"refused entry '" + entry.id + "'"};
    Utf8ToCp1252(entry.id, key);
    Utf8ToCp1252(entry.description, description);
    TStoredGuid record;
    record.SetGuid(entry.guid.c_str());
    record.SetDescription(description.c_str());
    try {
        FChanged = true;
        static_cast<TGuidDataFile&>(*FFile).WriteStoredGuid(key.c_str(), record);
    } catch (const CYdfException& e) {
        throw StoreError{"writing the store file " + FPath + " failed: " + Describe(e) + "; nothing was changed"};
    }
}

bool StoreFile::Remove(const std::string& id)
{
    std::string key;
    if (!Utf8ToCp1252(id, key) || key.empty() || key[0] == '~')
        return false;
    try {
        FChanged = true;
        return FFile->DeleteData(key.c_str());
    } catch (const CYdfException& e) {
        throw StoreError{"writing the store file " + FPath + " failed: " + Describe(e) + "; nothing was changed"};
    }
}

void StoreFile::Close()
{
    try {
        FFile->Close();
    } catch (const CYdfException& e) {
        throw StoreError{"closing the store file " + FPath + " failed: " + Describe(e) +
                         "; it keeps the state of its last close"};
    }
}

KeyedFileFacts CheckKeyedFile(const std::string& path)
{
    try {
        CYdf file(path.c_str(), 0, OPEN_EXISTING, int32_t(GENERIC_READ | FILE_SHARE_READ | FILE_SHARE_WRITE));
        KeyedFileFacts facts;
        facts.keyType = file.KeyType();
        facts.entryCount = file.EntryCount();
        facts.capacity = file.Capacity();
        facts.fileSize = file.FileSize();
        facts.liveBytes = file.LiveBytes();
        facts.deadBytes = facts.fileSize - 356 - facts.capacity * CYdf::EntrySize(file.KeyType()) - facts.liveBytes;
        if (facts.deadBytes < 0)
            throw StoreError{path + ": the file is damaged: records overlap"};
        if (facts.keyType != 1)
            for (const std::string& key : Keys(file))
                facts.settingCount += !key.empty() && key[0] == '~';
        return facts;
    } catch (const CYdfException& e) {
        throw StoreError{path + " is not a sound keyed data file: " + Describe(e)};
    }
}

std::int64_t CompactKeyedFile(const std::string& path)
{
    try {
        // Nobody else may read or write while the records move.
        CYdf file(path.c_str(), 0, OPEN_EXISTING, int32_t(GENERIC_READ | GENERIC_WRITE));
        const std::int64_t before = file.FileSize();
        file.Compact();
        file.Close();
        struct stat st {};
        if (stat(path.c_str(), &st) != 0)
            return 0;
        return before - std::int64_t(st.st_size);
    } catch (const CYdfException& e) {
        if (e.Code() == tbfile::kErrSharingViolation)
            throw StoreError{path + " is open in another program (Tallybox keeps its store file open while its "
                             "window is open); close it and try again. Nothing was changed"};
        throw StoreError{"cannot compact " + path + ": " + Describe(e) + "; nothing was changed"};
    }
}

} // namespace tbcli
