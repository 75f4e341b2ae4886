#include "store/StoreSession.h"

#include "datafile/Guiddatafile.h"
#include "platform/file/PrivateFolder.h"
#include "store/EntryRules.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tbstore {

namespace {

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder must be there (made when the store is the program's own) and
// must be the user's alone.
void PrepareFolder(const StoreLocation& location, Access access)
{
    if (!IsFolder(location.folder)) {
        if (!location.isDefault)
            throw StoreRefused("the folder " + location.folder + " of the store file " + location.path +
                               " does not exist");
        if (access == Access::Write && !tbfile::MakePrivateFolders(location.folder))
            throw StoreRefused("the folder " + location.folder + " cannot be made: " + std::strerror(errno));
    }
    if (const auto problem = tbfile::PrivateFolderProblem(location.folder))
        throw StoreRefused("the folder " + location.folder + " is not safe for the store file: " + *problem +
                           "; it must belong to you and be writable by you alone");
}

} // namespace

std::string KeyOf(const std::string& id)
{
    std::string key = ToStoreText(id);
    if (key.size() > kMaxIdLength)
        key.resize(kMaxIdLength);
    return key;
}

StoreSession::StoreSession(const StoreLocation& location, Access access) : FLocation(location), FAccess(access)
{
    if (location.path.empty())
        throw StoreRefused("the user's data folder is unknown");
    if (access == Access::Read && !location.isDefault && !Exists(location.path))
        throw StoreRefused("there is no store file " + location.path);
    PrepareFolder(location, access);
    if (access == Access::Write) {
        FFile = std::make_unique<TGuidDataFile>(location.path.c_str());
    } else {
        FFile = std::make_unique<TGuidDataFile>(nullptr);
        FFile->Open(location.path.c_str(), 3, OPEN_EXISTING,
                    int32_t(GENERIC_READ | FILE_SHARE_READ | FILE_SHARE_WRITE));
    }
}

StoreSession::~StoreSession()
{
    if (FFile && FChanged && FFile->IsOpen())
        (void)FFile.release(); // its descriptor and lock end with the process
}

bool StoreSession::Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> StoreSession::Keys()
{
    std::vector<std::string> keys;
    VisitKeys([&keys](const char* key, std::size_t length) { keys.emplace_back(key, length); });
    return keys;
}

void StoreSession::VisitKeys(const std::function<void(const char* key, std::size_t length)>& visit)
{
    char key[8] = {};
    FFile->KeyCursor = 0;
    while (FFile->GetNextKey(key, sizeof key))
        if (key[0] != '~')
            visit(key, strnlen(key, sizeof key));
}

StoredEntries StoreSession::Entries()
{
    StoredEntries entries;
    for (const std::string& key : Keys()) {
        TStoredGuid record; // fresh for every key: a short record shows only what it holds
        ReadRecord(key, record);
        entries.push_back(EntryOfRecord(key, record));
    }
    return entries;
}

namespace {

// The key of an ID that names a stored GUID, or nothing: an ID longer than a
// key names none (cut, it would name another).
std::optional<std::string> ExactKey(const std::string& id)
{
    const std::string key = ToStoreText(id);
    if (key.empty() || key.size() > kMaxIdLength || key[0] == '~')
        return std::nullopt;
    return key;
}

} // namespace

std::optional<StoredEntry> StoreSession::Find(const std::string& id)
{
    const auto exact = ExactKey(id);
    if (!exact)
        return std::nullopt;
    const std::string& key = *exact;
    TStoredGuid record;
    uint8_t bytes[TStoredGuid::kSize] = {};
    const int32_t n = FFile->ReadData(key.c_str(), bytes, TStoredGuid::kSize);
    if (n <= 0)
        return std::nullopt;
    record.Deserialise(bytes, n);
    StoredEntry entry = EntryOfRecord(key, record);
    entry.id = id;
    return entry;
}

bool StoreSession::ReadRecord(const std::string& key, TStoredGuid& record)
{
    return FFile->ReadStoredGuid(key.c_str(), record);
}

void StoreSession::Put(const StoredEntry& entry)
{
    TStoredGuid record;
    FillRecord(entry, record);
    FChanged = true;
    FFile->WriteStoredGuid(KeyOf(entry.id).c_str(), record);
}

bool StoreSession::Remove(const std::string& id)
{
    const auto key = ExactKey(id);
    if (!key)
        return false;
    FChanged = true;
    return FFile->DeleteData(key->c_str());
}

void StoreSession::Close()
{
    FChanged = false;
    FFile->Close();
}

} // namespace tbstore
