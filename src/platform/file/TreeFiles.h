#pragma once
// Files of a source tree as a scanner reads them: plain reads without the
// sharing locks of the file layer (a tree may hold thousands of files), read
// a block at a time so that a reader can judge a file before it holds it
// whole, and folder listings that say what each name is. TreeRewrite.h
// replaces such a file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file/FileLayer.h"

namespace tbfile {

struct FolderEntry {
    std::string name;
    PathKind kind = PathKind::None; // what the name itself is (links are not followed)
    uint64_t inode = 0;
};

// The names in a folder (without "." and ".."), in no particular order.
Result<std::vector<FolderEntry>> ListFolder(const std::string& folder);

// The contents of a regular file, never through a symbolic link.
Result<std::string> ReadRegularFile(const std::string& path);
// The same through symbolic links (configuration files are often links).
Result<std::string> ReadFileFollowingLinks(const std::string& path);

// A regular file opened for reading through a file layer (OpenTreeFile),
// read a block at a time; closed when the object goes.
class TreeFileReader {
public:
    TreeFileReader() = default;
    TreeFileReader(const TreeFileReader&) = delete;
    TreeFileReader& operator=(const TreeFileReader&) = delete;

    // 0, or why the file cannot be read (a link or anything not a regular
    // file is refused with error 5).
    int32_t Open(FileLayer& files, const std::string& path);
    const FileStamp& Stamp() const { return FStamp; }
    // Appends up to `count` bytes from where the last read ended to `out`;
    // the bytes added (0 at the end of the file), or the error.
    IoResult ReadMore(std::string& out, std::size_t count);

private:
    std::unique_ptr<File> FFile;
    uint64_t FOffset = 0; // where the next read starts
    FileStamp FStamp;
};

}  // namespace tbfile
