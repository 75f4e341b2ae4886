#include "cli/StoreLocation.h"

#include "platform/SpecialFolders.h"

#include <unistd.h>

namespace tbcli {

namespace {

// The window program's folder: beside this tool in a build, lib/tallybox/ in
// an installation (bin/tallybox is only a link to it).
std::string WindowProgramFolder()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    const std::string exe(buf, std::size_t(n));
    const std::string folder = exe.substr(0, exe.rfind('/') + 1);
    if (access((folder + "Tallybox").c_str(), X_OK) == 0)
        return folder;
    return folder + "../lib/tallybox/";
}

} // namespace

std::string DefaultStorePath()
{
    // The folder is named after the window program's base name.
    const std::string folder = AppDataSubfolder("Tallybox");
    if (!folder.empty())
        return folder + "/StoredGuids.ydf";
    const std::string beside = WindowProgramFolder();
    return beside.empty() ? beside : beside + "StoredGuids.ydf";
}

} // namespace tbcli
