#pragma once
#include "cli/StoredEntry.h"

#include <cstdint>
#include <memory>
#include <optional>

class TGuidDataFile;
class CYdf;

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
    enum class Access { Read, Write };

    // Write access creates the file (and its folder) when it does not exist.
    StoreFile(const std::string& path, Access access);
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    static bool Exists(const std::string& path);

    // Stored GUIDs in the file's key order; "~" keys are settings and skipped.
    StoredEntries Entries() const;
    std::optional<StoredEntry> Find(const std::string& id) const;

    // Write access only. Put adds or replaces the entry; its texts must pass
    // CheckId/CheckDescription and the GUID must be a plain 36-character text.
    void Put(const StoredEntry& entry);
    bool Remove(const std::string& id);

    // Writes the index back and closes; a failure here is reported.
    void Close();

private:
    std::string FPath;
    std::unique_ptr<CYdf> FFile;
    bool FChanged = false; // records written or deleted since opening
};

// Why `id` cannot name a stored GUID, or nothing when it can: 1 to 7
// characters that Windows-1252 holds, no control characters, no leading "~".
std::optional<std::string> CheckId(const std::string& id);
// Why `description` (UTF-8) cannot be stored: more than 47 characters, or a
// character outside Windows-1252, or a control character.
std::optional<std::string> CheckDescription(const std::string& description);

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
