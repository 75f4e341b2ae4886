#pragma once
// One stored GUID as the programs show and exchange it, and the one conversion
// between its texts in the store file (Windows-1252, zero-terminated fields)
// and the texts of the programs (UTF-8).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TStoredGuid;

namespace tbstore {

// The ID (the record's key), the GUID text and the description, all UTF-8.
struct StoredEntry {
    std::string id;
    std::string guid;
    std::string description;
    bool operator==(const StoredEntry&) const = default;
};

using StoredEntries = std::vector<StoredEntry>;

// A text of the store file, up to its first zero byte or `size` bytes, as UTF-8.
std::string FromStoreText(const char* bytes, std::size_t size);
// UTF-8 as a text of the store file; a character that Windows-1252 cannot
// hold becomes '?'.
std::string ToStoreText(std::string_view utf8);

// The entry that a record under `key` (store bytes) holds, and the record of an entry.
StoredEntry EntryOfRecord(const std::string& key, const TStoredGuid& record);
void FillRecord(const StoredEntry& entry, TStoredGuid& record);

} // namespace tbstore
