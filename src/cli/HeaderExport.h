#pragma once
#include "cli/StoredEntry.h"

namespace tbcli {

// A C header: one DEFINE_GUID per entry, named GUID_<ID> (characters that
// cannot stand in a C name become "_"; a name that two IDs would share gets
// "_2", "_3", ... on its later uses), its ID and description as a comment.
std::string EntriesToHeader(const StoredEntries& entries);

// The C name for an entry's ID.
std::string GuidNameForId(const std::string& id);

} // namespace tbcli
