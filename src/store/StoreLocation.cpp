#include "store/StoreLocation.h"

#include "platform/ProgramFile.h"
#include "platform/SpecialFolders.h"

#include <unistd.h>

namespace tbstore {

const char* const kStoreFileName = "StoredGuids.ydf";
const char* const kWindowProgramName = "Tallybox";

namespace {

std::string FolderOfFile(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

StoreLocation DefaultStoreLocation(const std::string& programBaseName, const std::string& programFolder)
{
    std::string folder = AppDataSubfolder(programBaseName);
    if (folder.empty())
        folder = programFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    StoreLocation location;
    location.isDefault = true;
    if (folder.empty())
        return location;
    location.folder = folder;
    location.path = (folder == "/" ? folder : folder + "/") + kStoreFileName;
    return location;
}

StoreLocation NamedStoreLocation(const std::string& path)
{
    return {path, FolderOfFile(path), false};
}

std::string WindowProgramFolder()
{
    const std::string folder = ProgramFolder();
    if (folder.empty() || access((folder + kWindowProgramName).c_str(), X_OK) == 0)
        return folder;
    return folder + "../lib/tallybox/";
}

} // namespace tbstore
