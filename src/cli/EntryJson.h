#pragma once
#include "cli/StoredEntry.h"

namespace tbcli {

// A JSON array of objects {"id": ..., "guid": ..., "description": ...}, one
// per line, ending in a line break.
std::string EntriesToJson(const StoredEntries& entries);

// Reads such an array. Each object needs "id" and "guid" as strings;
// "description" is optional; other members are ignored. Throws
// EntryFormatError for anything else.
StoredEntries EntriesFromJson(const std::string& text);

} // namespace tbcli
