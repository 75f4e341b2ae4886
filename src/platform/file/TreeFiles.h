#pragma once
// Files of a source tree as a scanner reads them: plain reads without the
// sharing locks of the file layer (a tree may hold thousands of files), and
// folder listings that say what each name is. A rewriter replaces a file
// through WriteFileWhole.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file/FileLayer.h"

namespace tbfile {

struct FolderEntry {
    std::string name;
    PathKind kind = PathKind::None; // what the name itself is (links are not followed)
};

// The names in a folder (without "." and ".."), in no particular order.
Result<std::vector<FolderEntry>> ListFolder(const std::string& folder);

// The contents of a regular file, never through a symbolic link.
Result<std::string> ReadRegularFile(const std::string& path);

}  // namespace tbfile
