#pragma once
// Which store file a command works on: the one named with --store, or the
// window's own in the user's data folder.
#include "cli/CommandLine.h"
#include "store/StoreLocation.h"

namespace tbcli {

extern const OptionSpec kStoreOption;

// The store named with --store, or the window's own. Only the window's own
// store is made when it is missing; before that, reading it finds nothing.
tbstore::StoreLocation StorePath(const ParsedArgs& parsed);

// false for the window's own store before it is first made: nothing stored yet.
bool StoreThere(const tbstore::StoreLocation& location);

} // namespace tbcli
