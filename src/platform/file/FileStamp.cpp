/*
 * Builds a FileStamp from a stat record, times as whole nanoseconds and only the permission,
 * set-id and sticky bits of the mode.
 */
#include "platform/file/FileStamp.h"

#include <sys/stat.h>

namespace tbfile {

FileStamp StampOf(const struct stat& st)
{
    FileStamp s;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.size = int64_t(st.st_size);
    // Example: 2 seconds and 5 nanoseconds give 2000000005.
    s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.mode = unsigned(st.st_mode & 07777);
    s.owner = uint32_t(st.st_uid);
    s.group = uint32_t(st.st_gid);
    s.links = uint64_t(st.st_nlink);
    return s;
}

}  // namespace tbfile
