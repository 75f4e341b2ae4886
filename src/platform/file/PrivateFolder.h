#pragma once
// Folders that hold one user's files: made readable by that user only, and
// refused when another user could change what is in them.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file/FileLayer.h"

namespace tbfile {

// Makes `folder` and every missing folder above it, each readable, writable
// and searchable by the user only, each flushed into its parent. Folders that
// exist are left as they are.
// The error (FileConstants.h) when a folder could not be made, else 0.
int32_t MakePrivateFolders(const std::string& folder, FileLayer& files);

// Why `folder` cannot safely hold the user's files, or nothing when it can: it
// must be a folder that belongs to the user and that nobody else can write.
// A folder that does not exist gives nothing; a link is judged by its target.
std::optional<std::string> PrivateFolderProblem(const std::string& folder, FileLayer& files);

// Why another user could put something else in the place of `folder` (a
// path with no links in it), or nothing when nobody can: a folder above it
// that belongs to someone other than the user or root, or that others may
// write without the sticky bit (which keeps them from renaming what is not
// theirs, as in /tmp). The folder itself is PrivateFolderProblem's to judge.
std::optional<std::string> FoldersAboveProblem(const std::string& folder, FileLayer& files);

// Why another user could change where the symbolic link `path` leads, or
// nothing: every link on the way (path, and each link it points to in turn)
// must belong to the user or root; the folders that hold the links after the
// first, and every folder above each link, must be safe as FoldersAboveProblem
// says. The first link's own folder and the final target's folder are the
// caller's to judge (PrivateFolderProblem).
std::optional<std::string> LinkWayProblem(const std::string& path, FileLayer& files);

} // namespace tbfile
