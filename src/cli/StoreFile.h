#pragma once
// The store as the tool's commands use it: the store core's session, its
// failures worded for the command line.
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

// The stored GUIDs of a store file. Reading opens the file for reading only
// and lets the window keep it open; writing opens it as the window does, so it
// fails while the window (or any other writer) has it open.
class StoreFile {
public:
    using Access = tbstore::Access;

    StoreFile(const tbstore::StoreLocation& location, Access access);

    // Stored GUIDs in the file's key order; their IDs alone (no record read).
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
std::int64_t CompactKeyedFile(const std::string& path);

} // namespace tbcli
