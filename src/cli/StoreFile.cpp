#include "cli/StoreFile.h"

#include "datafile/Guiddatafile.h"
#include "datafile/YdfFormat.h"
#include "platform/file/PrivateFolder.h"

#include <sys/stat.h>

namespace tbcli {

namespace {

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

StoreFile::StoreFile(const tbstore::StoreLocation& location, Access access) : FPath(location.path)
{
    const bool writing = access == Access::Write;
    try {
        FSession = std::make_unique<tbstore::StoreSession>(location, access);
    } catch (const tbstore::StoreRefused& e) {
        throw StoreError{std::string(e.what()) + (writing ? "; nothing was changed" : "")};
    } catch (const CYdfException& e) {
        ThrowOpenFailure(FPath, e, writing);
    }
}

StoredEntries StoreFile::Entries()
{
    try {
        return FSession->Entries();
    } catch (const CYdfException& e) {
        throw StoreError{"reading the store file " + FPath + " failed: " + Describe(e)};
    }
}

std::vector<std::string> StoreFile::Ids()
{
    std::vector<std::string> ids;
    for (const std::string& key : FSession->Keys())
        ids.push_back(tbstore::FromStoreText(key.data(), key.size()));
    return ids;
}

std::optional<StoredEntry> StoreFile::Find(const std::string& id)
{
    try {
        return FSession->Find(id);
    } catch (const CYdfException& e) {
        throw StoreError{"reading the store file " + FPath + " failed: " + Describe(e)};
    }
}

void StoreFile::Put(const StoredEntry& entry)
{
    try {
        FSession->Put(entry);
    } catch (const CYdfException& e) {
        throw StoreError{"writing the store file " + FPath + " failed: " + Describe(e) + "; nothing was changed"};
    }
}

bool StoreFile::Remove(const std::string& id)
{
    try {
        return FSession->Remove(id);
    } catch (const CYdfException& e) {
        throw StoreError{"writing the store file " + FPath + " failed: " + Describe(e) + "; nothing was changed"};
    }
}

void StoreFile::Close()
{
    try {
        FSession->Close();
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
    if (const auto problem = tbfile::PrivateFolderProblem(tbstore::NamedStoreLocation(path).folder))
        throw StoreError{"cannot compact " + path + ": its folder is not safe: " + *problem + "; nothing was changed"};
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
