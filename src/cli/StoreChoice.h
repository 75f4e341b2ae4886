#pragma once
// Which store file a command works on: the one named with --store, or the
// window's own in the user's data folder.
#include "cli/CommandLine.h"
#include "store/StoreLocation.h"
#include "store/StoreSession.h"

namespace tbcli {

// --wait SECONDS of the store commands: how long a writer waits for another
// writer (the window, say) to let go of the file, and a reader for a
// compaction or an index write. 0: fail at once (a wait for the index alone
// still lasts up to a second).
constexpr int kDefaultLockWaitMs = 2000;
// The wait asked for with --wait, in milliseconds; UsageError when it is not
// a number of seconds.
int LockWaitMs(const ParsedArgs& parsed);
// The store's open options with that wait.
tbstore::OpenOptions WaitOptions(const ParsedArgs& parsed);

// The store named with --store, or the window's own. Only the window's own
// store is made when it is missing; before that, reading it finds nothing.
tbstore::StoreLocation StorePath(tbfile::FileLayer& files, const ParsedArgs& parsed);

// false for the window's own store before it is first made: nothing stored yet.
bool StoreThere(tbfile::FileLayer& files, const tbstore::StoreLocation& location);

} // namespace tbcli
