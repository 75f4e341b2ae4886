#pragma once
#include <string>

namespace tbfile {
class FileLayer;
}

// A path split into its parts. Paths are POSIX paths: there is no drive part
// (it stays empty) and "/" separates folders.
class CPathParts {
public:
    // files: where the path is looked up (what it names, the medium it is on).
    CPathParts(tbfile::FileLayer& files, const char* path);

    std::string drive;          // always empty here
    std::string directory;      // folder part without its trailing "/" ("/" for the root)
    std::string name;           // file name without extension
    std::string extension;      // extension with its dot
    std::string fullPath;       // the path, with "/" appended when it names a folder
    std::string nameExt;        // name followed by extension
    std::string driveDir;       // drive followed by directory
    bool isDirectory = false;   // the path names an existing folder
    bool exists = false;        // the path names an existing file or folder
    int length = 0;             // length of fullPath
    int driveType = 0;          // medium kind (tbfile::DriveType) of the path
};
