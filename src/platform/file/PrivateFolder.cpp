#include "platform/file/PrivateFolder.h"

#include "platform/file/FileLayer.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tbfile {

bool MakePrivateFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        struct stat st {};
        if (!part.empty() && stat(part.c_str(), &st) != 0) {
            if (mkdir(part.c_str(), 0700) != 0) {
                if (errno != EEXIST)
                    return false;
            } else {
                RealFiles().SyncFolder(FolderOf(part)); // the new folder's name reaches the disk
            }
        }
        if (slash == std::string::npos)
            return true;
    }
}

std::optional<std::string> PrivateFolderProblem(const std::string& folder)
{
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0)
        return std::nullopt;
    if (!S_ISDIR(st.st_mode))
        return "it is not a folder";
    if (st.st_uid != geteuid())
        return "it belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "other users can write to it";
    return std::nullopt;
}

} // namespace tbfile
