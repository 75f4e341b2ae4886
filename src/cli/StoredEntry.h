#pragma once
#include "store/StoredEntry.h"

#include <string>

namespace tbcli {

// One stored GUID as the tool shows and exchanges it (the store core's entry).
using StoredEntry = tbstore::StoredEntry;
using StoredEntries = tbstore::StoredEntries;

// A file that cannot be read as entries; `what` says where and why.
struct EntryFormatError {
    std::string what;
};

} // namespace tbcli
