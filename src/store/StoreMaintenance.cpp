#include "store/StoreMaintenance.h"

#include "datafile/Ydf.h"
#include "store/StoreError.h"
#include "store/StoreLocation.h"
#include "store/StoreSession.h"
#include "store/StoreSettings.h"

namespace tbstore {

namespace {

constexpr int16_t kIntegerKeys = 1;

std::int64_t SettingCount(CYdf& file)
{
    std::int64_t count = 0;
    char key[ydf::KeyWidth(10)] = {}; // the widest key there is
    file.KeyCursor = 0;
    while (file.GetNextKey(key, sizeof key))
        count += IsSettingKey(key);
    return count;
}

} // namespace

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
        facts.deadBytes = facts.fileSize - ydf::kHeaderSize - facts.capacity * CYdf::EntrySize(file.KeyType()) -
                          facts.liveBytes;
        if (facts.deadBytes < 0 || file.RecordsOverlap())
            throw StoreError(StoreErrorKind::Failed, StoreWork::Checking, path, "two of its records overlap");
        if (facts.keyType != kIntegerKeys)
            facts.settingCount = SettingCount(file);
        return facts;
    } catch (const CYdfException& e) {
        throw StoreErrorOf(e, path, StoreWork::Checking);
    }
}

std::int64_t CompactKeyedFile(const std::string& path, int lockWaitMs)
{
    tbfile::FileLayer& files = tbfile::RealFiles();
    std::string target;
    try {
        RefuseUnsafeFolder(files, path, NamedStoreLocation(path).folder);
        target = CheckedStoreFile(files, path);
    } catch (const StoreError& e) {
        throw StoreRefused(path, e.what(), e.Kind(), StoreWork::Compacting);
    }
    try {
        // Nobody else may read or write while the records move.
        ydf::OpenOptions options;
        options.lockWaitMs = lockWaitMs;
        CYdf file(target.c_str(), 0, OPEN_EXISTING, int32_t(GENERIC_READ | GENERIC_WRITE), options);
        const std::int64_t before = file.FileSize();
        file.Compact();
        file.Close();
        return before - files.Inspect(target).size;
    } catch (const CYdfException& e) {
        throw StoreErrorOf(e, path, StoreWork::Compacting);
    }
}

} // namespace tbstore
