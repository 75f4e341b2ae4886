#pragma once
// Where the store file lives: "StoredGuids.ydf" in a folder named after the
// window program in the user's application-data folder (the XDG data folder),
// or beside the window program when that folder is unknown; or a file the
// user names.
#include <string>

namespace tbstore {

extern const char* const kStoreFileName; // "StoredGuids.ydf"

struct StoreLocation {
    std::string path;       // the store file
    std::string folder;     // its folder, without a trailing '/'
    bool isDefault = false; // the program's own store: only it is made on demand
};

// The store of the window program called `programBaseName` that lives in
// `programFolder` (ending in '/'). Empty path when neither folder is known.
StoreLocation DefaultStoreLocation(const std::string& programBaseName, const std::string& programFolder);
// The store file the user names.
StoreLocation NamedStoreLocation(const std::string& path);

// The window program's folder, seen from a program installed beside it (in a
// build) or in bin/ of an installation (the window lives in lib/tallybox/).
std::string WindowProgramFolder();
// The window program's base name, which names its data folder.
extern const char* const kWindowProgramName; // "Tallybox"

} // namespace tbstore
