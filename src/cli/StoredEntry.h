#pragma once
#include <string>
#include <vector>

namespace tbcli {

// One stored GUID as the tool shows and exchanges it: the ID (the record's
// key), the GUID text and the description, both texts in UTF-8.
struct StoredEntry {
    std::string id;
    std::string guid;
    std::string description;
};

using StoredEntries = std::vector<StoredEntry>;

// A file that cannot be read as entries; `what` says where and why.
struct EntryFormatError {
    std::string what;
};

} // namespace tbcli
