#pragma once
#include "cli/StoredEntry.h"

namespace tbcli {

// Comma-separated values with the header line "id,guid,description"; fields
// are quoted when they hold a comma, a quote, a line break or edge blanks.
std::string EntriesToCsv(const StoredEntries& entries);

// Reads such a file. The first line names the columns (any order, letter
// case ignored); "id" and "guid" are required, "description" is optional and
// other columns are ignored. Throws EntryFormatError for anything else.
StoredEntries EntriesFromCsv(const std::string& text);

} // namespace tbcli
