#pragma once
// Folders that hold one user's files: made readable by that user only, and
// refused when another user could change what is in them.
#include <optional>
#include <string>

namespace tbfile {

// Makes `folder` and every missing folder above it, each readable, writable
// and searchable by the user only, each flushed into its parent. Folders that
// exist are left as they are.
// false (errno set) when a folder could not be made.
bool MakePrivateFolders(const std::string& folder);

// Why `folder` cannot safely hold the user's files, or nothing when it can: it
// must be a folder that belongs to the user and that nobody else can write.
// A folder that does not exist gives nothing.
std::optional<std::string> PrivateFolderProblem(const std::string& folder);

} // namespace tbfile
