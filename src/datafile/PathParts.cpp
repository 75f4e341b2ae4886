/*
 * Splits a path into folder, name and extension after asking the file layer what it names,
 * following a link one step so that a link to a folder counts as a folder.
 */
#include "datafile/PathParts.h"

#include "platform/file/FileLayer.h"

CPathParts::CPathParts(tbfile::FileLayer& files, const char* path)
{
    if (path == nullptr)
        return;
    // Only the first 518 characters are kept.
    fullPath.assign(path, 0, 518);
    if (!fullPath.empty()) {
        // The trailing slash is dropped before the lookup, so "/a/b/" is inspected as "/a/b"; a
        // lone "/" keeps it.
        if (fullPath.size() > 1 && fullPath.back() == '/')
            fullPath.pop_back();
        tbfile::PathInfo info = files.Inspect(fullPath);
        if (info.kind == tbfile::PathKind::Link) {
            auto resolved = files.Resolve(fullPath);
            if (resolved.ok())
                info = files.Inspect(resolved.value);
        }
        exists = info.exists();
        isDirectory = info.kind == tbfile::PathKind::Folder;
        if (isDirectory && fullPath.size() < 518 && fullPath.back() != '/' && fullPath.back() != '.')
            fullPath += '/';
    }
    auto slash = fullPath.find_last_of('/');
    std::string file = fullPath;
    if (slash != std::string::npos) {
        directory = fullPath.substr(0, slash + 1);
        file = fullPath.substr(slash + 1);
    }
    // The last dot splits: "a.tar.gz" gives name "a.tar" and extension ".gz"; a folder path ending
    // in "/" leaves both empty.
    auto dot = file.find_last_of('.');
    if (dot != std::string::npos) {
        name = file.substr(0, dot);
        extension = file.substr(dot);
    } else {
        name = file;
    }
    // Drop the folder's trailing separator, but keep the root as "/".
    if (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    // An empty path asks about the current folder instead.
    driveType = static_cast<int>(files.DriveTypeOf(fullPath.empty() ? "." : fullPath));
    nameExt = name + extension;
    driveDir = drive + directory;
    length = static_cast<int>(fullPath.size());
}
