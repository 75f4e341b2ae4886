#include "store/StoreMaintenance.h"

#include "datafile/Guiddatafile.h"
#include "datafile/Ydf.h"
#include "store/EntryRules.h"
#include "store/DataFileError.h"
#include "store/StoreError.h"
#include "store/StoreLocation.h"
#include "store/StoreSession.h"
#include "store/StoreSettings.h"

#include <algorithm>
#include <vector>

namespace tbstore {

namespace {

constexpr int16_t kIntegerKeys = 1;

// Reads every record whole, so that a record the disk cannot give back fails
// the check; in a store file, each stored GUID's record is checked as the
// commands that show it check it. Returns the number of setting keys.
std::int64_t ReadEveryRecord(CYdf& file, const std::string& path)
{
    const bool store = file.KeyType() == TGuidDataFile::kKeyType;
    std::int64_t settings = 0;
    char key[ydf::KeyWidth(10)] = {}; // the widest key there is
    // Bounded, whatever a damaged header says; no record here comes near it.
    constexpr int32_t kMostRead = 16 << 20;
    std::vector<uint8_t> bytes(std::size_t(std::clamp<int32_t>(file.LargestRecordSize(), TStoredGuid::kSize, kMostRead)));
    file.KeyCursor = 0;
    while (file.GetNextKey(key, sizeof key)) {
        const int32_t n = file.ReadData(key, bytes.data(), int32_t(bytes.size()));
        if (file.KeyType() == kIntegerKeys)
            continue;
        const bool setting = IsSettingKey(key);
        settings += setting;
        if (!store || setting)
            continue;
        TStoredGuid record;
        record.Deserialise(bytes.data(), std::min(n, TStoredGuid::kSize));
        if (const auto problem = RecordProblem(record, n))
            throw StoreError(StoreErrorKind::Failed, StoreWork::Checking, path,
                             "the record of ID '" + FromStoreText(key, sizeof key) + "' is damaged: " + *problem);
    }
    return settings;
}

} // namespace

KeyedFileFacts CheckKeyedFile(tbfile::FileLayer& files, const std::string& path)
{
    try {
        CYdf file(files, path.c_str(), 0, OPEN_EXISTING, int32_t(GENERIC_READ | FILE_SHARE_READ | FILE_SHARE_WRITE));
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
        facts.settingCount = ReadEveryRecord(file, path);
        return facts;
    } catch (const CYdfException& e) {
        throw StoreErrorOf(e, path, StoreWork::Checking);
    }
}

std::int64_t CompactKeyedFile(tbfile::FileLayer& files, const std::string& path, int lockWaitMs)
{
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
        CYdf file(files, target.c_str(), 0, OPEN_EXISTING, int32_t(GENERIC_READ | GENERIC_WRITE), options);
        const std::int64_t before = file.FileSize();
        file.Compact();
        file.Close();
        return before - files.Inspect(target).size;
    } catch (const CYdfException& e) {
        throw StoreErrorOf(e, path, StoreWork::Compacting);
    }
}

} // namespace tbstore
