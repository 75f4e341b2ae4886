#pragma once
// The rules of .gitignore files, read without git: patterns with "*", "?",
// "[...]" and "**", negation with "!", folder-only patterns ending in "/",
// patterns anchored to their file's folder (those holding a "/"), and a
// .gitignore in each folder adding to those above it. The last rule that
// matches decides; a folder that is ignored is not entered, so nothing in it
// can be taken back.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tbcode {

// Whether `path` matches the glob `pattern` ("*" and "?" stop at "/"; "**"
// crosses folders).
bool GlobMatch(std::string_view pattern, std::string_view path);

class IgnoreRules {
public:
    // Adds the rules of a .gitignore file in the folder `base` (relative to
    // the walk's top, "" for the top itself, else ending in "/").
    void Add(const std::string& base, std::string_view text);
    // Drops the rules added since Size() returned `size` (leaving a folder).
    std::size_t Size() const { return FRules.size(); }
    void DropTo(std::size_t size) { FRules.resize(size); }

    // Whether `path` (relative to the top; a folder when `folder`) is ignored.
    bool Ignored(const std::string& path, bool folder) const;

private:
    struct Rule {
        std::string base;
        std::string pattern;
        bool negated = false;
        bool folderOnly = false;
        bool anchored = false; // matched against the path below base, else against the last name
    };
    std::vector<Rule> FRules;
};

} // namespace tbcode
