#pragma once
// The ignore files git reads besides the .gitignore of each folder: the
// repository's info/exclude and the file core.excludesFile names (set in the
// system's, the user's or the repository's git configuration; by default
// $XDG_CONFIG_HOME/git/ignore, else ~/.config/git/ignore).
#include <optional>
#include <string>
#include <string_view>

namespace tbfile {
class FileLayer;
}

namespace tbcode {

class IgnoreRules;

// The value core.excludesFile takes in one git configuration file's text, if
// it sets it (the last setting wins).
std::optional<std::string> ExcludesFileSetting(std::string_view config);

// Adds, lowest first, the rules of the excludes file and of info/exclude of
// the repository whose top folder is `top` (the folder holding .git).
void AddRepositoryExcludes(tbfile::FileLayer& files, const std::string& top, IgnoreRules& rules);

} // namespace tbcode
