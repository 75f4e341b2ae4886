#pragma once
#include <string>

namespace tbcli {

// Where the window keeps its store file: "StoredGuids.ydf" in the folder
// "Tallybox" of the user's data folder ($XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share). Empty when no data folder can be found (neither
// variable usable, or a folder path longer than 255 characters).
std::string DefaultStoreFolder();
std::string DefaultStorePath();

} // namespace tbcli
