#include "cli/StoreLocation.h"

#include <cstdlib>

namespace tbcli {

namespace {

std::string DataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        folder = std::string(home) + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.size() > 255)
        return {};
    return folder;
}

} // namespace

std::string DefaultStoreFolder()
{
    const std::string data = DataFolder();
    return data.empty() ? data : data + "/Tallybox";
}

std::string DefaultStorePath()
{
    const std::string folder = DefaultStoreFolder();
    return folder.empty() ? folder : folder + "/StoredGuids.ydf";
}

} // namespace tbcli
