#pragma once
#include <string>

namespace tbcli {

// The window's store file: "StoredGuids.ydf" in the folder "Tallybox" of the
// user's application-data folder (the XDG data folder), or, when that folder
// is unknown, beside the window program, as the window does it.
std::string DefaultStorePath();

} // namespace tbcli
