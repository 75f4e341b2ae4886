#pragma once
// Upkeep of a keyed data file (the store file, or any other): what it holds
// and whether it is sound, and compaction.
#include <cstdint>
#include <string>

namespace tbfile {
class FileLayer;
}

namespace tbstore {

// What `check` reports about a keyed data file.
struct KeyedFileFacts {
    int keyType = 0;
    std::int64_t entryCount = 0;
    std::int64_t capacity = 0;
    std::int64_t settingCount = 0; // text keys that hold settings (StoreSettings.h)
    std::int64_t fileSize = 0;
    std::int64_t liveBytes = 0;
    std::int64_t deadBytes = 0;
};

// Reads and checks a keyed data file of any key type; StoreError (Checking)
// when it is not one or its index is inconsistent.
KeyedFileFacts CheckKeyedFile(tbfile::FileLayer& files, const std::string& path);

// Rewrites a keyed data file without dead space; returns the bytes saved. The
// store file's rules apply (a safe folder, a link resolved once, a regular
// file of the user's). Waits up to lockWaitMs for another writer to let go of
// the file. StoreError (Compacting) on failure; nothing is changed then.
std::int64_t CompactKeyedFile(tbfile::FileLayer& files, const std::string& path, int lockWaitMs);

} // namespace tbstore
