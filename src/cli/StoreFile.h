#pragma once
// The store as the tool's commands use it: the store core's session, its
// failures worded for the command line.
#include "cli/CommandLine.h"
#include "cli/StoredEntry.h"
#include "store/StoreSession.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tbcli {

// A store operation that failed (exit status 1); `what` is the whole message.
struct StoreError {
    std::string what;
};

// --wait SECONDS of the store commands: how long a writer waits for another
// writer (the window, say) to let go of the file, and a reader for a
// compaction or an index write. 0: fail at once (a wait for the index alone
// still lasts up to a second).
extern const OptionSpec kWaitOption;
constexpr int kDefaultLockWaitMs = 2000;
// The wait asked for with --wait, in milliseconds; UsageError when it is not
// a number of seconds.
int LockWaitMs(const ParsedArgs& parsed);

// The stored GUIDs of a store file. Reading opens the file for reading only
// and lets the window keep it open; writing opens it as the window does. Both
// wait up to lockWaitMs for another program and then fail, naming it.
class StoreFile {
public:
    using Access = tbstore::Access;

    StoreFile(const tbstore::StoreLocation& location, Access access, int lockWaitMs = 0);
    // Work that was not closed (read-only, refused or failed) is abandoned:
    // the file keeps the state of its last close.
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Stored GUIDs in the file's key order; their IDs alone (no record read).
    // A record that cannot be read is a StoreError.
    StoredEntries Entries();
    std::vector<std::string> Ids();
    // The entry under `id` (the store's own key comparison), read by its key alone.
    std::optional<StoredEntry> Find(const std::string& id);

    // Write access only; the texts are checked by the caller.
    void Put(const StoredEntry& entry);
    bool Remove(const std::string& id);
    // Writes the index back and closes; a failure here is reported.
    void Close();

private:
    std::string FPath;
    std::unique_ptr<tbstore::StoreSession> FSession;
};

// What `check` reports about a keyed data file.
struct KeyedFileFacts {
    int keyType = 0;
    std::int64_t entryCount = 0;
    std::int64_t capacity = 0;
    std::int64_t settingCount = 0; // text keys beginning with "~"
    std::int64_t fileSize = 0;
    std::int64_t liveBytes = 0;
    std::int64_t deadBytes = 0;
};

// Reads and checks a keyed data file of any key type; StoreError when it is
// not one or its index is inconsistent.
KeyedFileFacts CheckKeyedFile(const std::string& path);
// Rewrites a keyed data file without dead space; returns the bytes saved.
// Waits up to lockWaitMs for another writer to let go of the file.
std::int64_t CompactKeyedFile(const std::string& path, int lockWaitMs);

} // namespace tbcli
