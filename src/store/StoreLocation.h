#pragma once
// Where the store file lives: "StoredGuids.ydf" in a folder named after the
// window program in the user's application-data folder (the XDG data folder),
// or, when that folder is unknown, beside the window program where that is a
// folder of the user's own (an unpacked build); or a file the user names.
#include <string>

namespace tbfile {
class FileLayer;
}

namespace tbstore {

extern const char* const kStoreFileName; // "StoredGuids.ydf"

struct StoreLocation {
    std::string path;       // the store file
    std::string folder;     // its folder, without a trailing '/'
    bool isDefault = false; // the program's own store: only it is made on demand
    std::string unknownWhy; // with an empty path: why no folder could hold it
};

// The store of the window program called `programBaseName` that lives in
// `programFolder` (ending in '/'). Empty path, and unknownWhy saying why,
// when the data folder is unknown and the program folder is not one the user
// owns and may write in (an installation's lib/tallybox/ never is).
StoreLocation DefaultStoreLocation(tbfile::FileLayer& files, const std::string& programBaseName, const std::string& programFolder);
// The store file the user names.
StoreLocation NamedStoreLocation(const std::string& path);

// The window program's folder, seen from a program installed beside it (in a
// build) or in bin/ of an installation (the window lives in lib/tallybox/).
std::string WindowProgramFolder(tbfile::FileLayer& files);
// The window program's base name, which names its data folder.
extern const char* const kWindowProgramName; // "Tallybox"

} // namespace tbstore
