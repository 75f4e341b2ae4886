#pragma once
// Files written for the user (exports, reports, settings): replaced whole or
// not at all, so that a full disk or a crash leaves the old file as it was.
#include <optional>
#include <string>
#include <string_view>

#include "platform/file/FileLayer.h"

namespace tbfile {

// Writes bytes to path through a temporary file in path's folder, a flush and
// a rename, then flushes the folder. A path that is a symbolic link, is not a
// regular file, or is a file of another user is refused, never written
// through. A new file gets the mode a program's new file gets (0666 less the
// umask); a replaced one keeps its mode. Returns why it failed, or nothing.
std::optional<std::string> WriteFileWhole(const std::string& path, std::string_view bytes,
                                          FileLayer& files = RealFiles());

}  // namespace tbfile
