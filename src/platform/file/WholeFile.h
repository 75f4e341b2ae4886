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
// through. A new file gets newMode less the umask; a replaced one keeps its
// mode. Returns why it failed, or nothing; begun (when given) tells whether
// the new content was being written when it failed (false: refused, or no
// temporary file could be made).
std::optional<std::string> WriteFileWhole(FileLayer& files, const std::string& path, std::string_view bytes,
                                          unsigned newMode = 0666, bool* begun = nullptr);

// The same without the two flushes, for a file that means something only
// while the program runs (losing it in a crash costs nothing, nor does a
// reader that finds no file): the old file is removed just before the new one
// takes its name, so that readers see the old content, no file or the new,
// never a part; after a crash the file may be missing or empty. A flush can
// take tens of milliseconds, and so can renaming over an existing file.
std::optional<std::string> WriteFileWholeUnflushed(const std::string& path, std::string_view bytes,
                                                   unsigned newMode = 0666);

}  // namespace tbfile
