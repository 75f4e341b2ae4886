#pragma once
// What a file was when it was read, shared by the tree's reader and its
// rewriter.
#include <cstdint>

struct stat;

namespace tbfile {

// What a file was when it was read: which file, its size and times (a write
// moves the change time on, even one that keeps the size and the
// modification time), and what a copy of it must keep.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    unsigned mode = 0; // permission bits, set-id and sticky bits included
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t links = 0;
    // Whether the same file has not been written since (its times, size and
    // identity unchanged).
    bool SameAs(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
};

// The stamp of a file from its stat record (inside the file layer only).
FileStamp StampOf(const struct stat& st);

}  // namespace tbfile
