#pragma once
// A user of its own for a whole test program, so that no test reads or writes
// the folders of the user who runs it.
#include <string>

namespace tbtest {

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_STATE_HOME,
// XDG_RUNTIME_DIR (mode 0700) and TMPDIR at fresh folders under one temporary
// folder, removed when the program exits. Called by the test mains before
// anything else runs; the programs that tests start inherit the setting.
void UsePrivateUser();

// The temporary folder that holds the private user's folders.
const std::string& PrivateUserRoot();

} // namespace tbtest
