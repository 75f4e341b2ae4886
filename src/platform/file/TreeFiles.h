#pragma once
// Files of a source tree as a scanner reads them and a rewriter replaces them:
// plain reads without the sharing locks of the file layer (a tree may hold
// thousands of files), folder listings that say what each name is, and the
// replacement of a file's contents through a new file and a rename.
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

// Replaces the regular file `path` with `bytes`: they are written to a new
// file in the same folder, flushed, given `mode`, and renamed over `path`;
// then the folder is flushed. On failure `path` is left as it was and no new
// file remains. A symbolic link at `path` is refused (error 5): the link
// would be replaced, not the file it names.
int32_t ReplaceFile(const std::string& path, const std::string& bytes, unsigned mode);

// The permission bits of the regular file `path` (links are not followed).
Result<unsigned> ModeOf(const std::string& path);

}  // namespace tbfile
