#include "store/StoreLocation.h"

#include "platform/ProgramFile.h"
#include "platform/SpecialFolders.h"
#include "platform/file/FileLayer.h"

namespace tbstore {

const char* const kStoreFileName = "StoredGuids.ydf";
const char* const kWindowProgramName = "Tallybox";

namespace {

// Where an installation keeps the window program (beside it, tallybox-cli
// lives in bin/).
const char* const kInstalledWindowFolder = "/lib/tallybox/";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A program folder that may stand in for the data folder: one the user owns
// and may write in, as an unpacked build's is. An installation's folder is the
// system's, even to the superuser, who owns it and may write in it.
bool UsersOwnFolder(tbfile::FileLayer& files, const std::string& folder)
{
    if (folder.empty() || EndsWith(folder, kInstalledWindowFolder))
        return false;
    constexpr unsigned kOwnerWrites = 0200;
    const tbfile::PathInfo info = tbfile::InspectFollowed(files, folder);
    return info.kind == tbfile::PathKind::Folder && info.mine && (info.mode & kOwnerWrites);
}

} // namespace

StoreLocation DefaultStoreLocation(tbfile::FileLayer& files, const std::string& programBaseName, const std::string& programFolder)
{
    StoreLocation location;
    location.isDefault = true;
    std::string folder = AppDataSubfolder(programBaseName);
    if (folder.empty()) {
        location.unknownWhy = "the user's data folder is unknown: " + ShellFolderProblem("AppData");
        if (!UsersOwnFolder(files, programFolder)) {
            if (!programFolder.empty())
                location.unknownWhy += "; the program folder " + programFolder +
                                       " is no folder of the user's own to keep the store in";
            return location;
        }
        location.unknownWhy.clear();
        folder = programFolder;
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    location.folder = folder;
    location.path = (folder == "/" ? folder : folder + "/") + kStoreFileName;
    return location;
}

StoreLocation NamedStoreLocation(const std::string& path)
{
    return {path, tbfile::FolderOf(path), false};
}

std::string WindowProgramFolder(tbfile::FileLayer& files)
{
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return folder;
    constexpr unsigned kRunnable = 0111;
    const tbfile::PathInfo window = tbfile::InspectFollowed(files, folder + kWindowProgramName);
    if (window.kind == tbfile::PathKind::Regular && (window.mode & kRunnable))
        return folder;
    return folder + ".." + kInstalledWindowFolder;
}

} // namespace tbstore
