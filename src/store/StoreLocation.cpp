#include "store/StoreLocation.h"

#include "platform/ProgramFile.h"
#include "platform/SpecialFolders.h"
#include "platform/file/FileLayer.h"

namespace tbstore {

const char* const kStoreFileName = "StoredGuids.ydf";
const char* const kWindowProgramName = "Tallybox";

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
    return {path, tbfile::FolderOf(path), false};
}

std::string WindowProgramFolder()
{
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return folder;
    constexpr unsigned kRunnable = 0111;
    const tbfile::PathInfo window = tbfile::InspectFollowed(tbfile::RealFiles(), folder + kWindowProgramName);
    if (window.kind == tbfile::PathKind::Regular && (window.mode & kRunnable))
        return folder;
    return folder + "../lib/tallybox/";
}

} // namespace tbstore
