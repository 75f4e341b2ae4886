#pragma once
// Walks the files of a source tree as a scanner reads them: folders in name
// order, version-control folders (.git, .hg, .svn, ...) and what .gitignore
// files exclude skipped, symbolic links not followed, binary files (a zero
// byte in their first block) set aside.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tbcode {

// A file or folder the walk did not read, and why.
struct SkippedPath {
    std::string path;
    std::string why;
};

struct TreeVisitor {
    // A text file and its contents.
    std::function<void(const std::string& path, std::string_view text)> file;
    // A binary file, a link, a file that could not be read, a path that is not
    // there. Files that .gitignore excludes are not reported.
    std::function<void(const SkippedPath& skipped)> skipped;
};

// Walks each of `paths` (files or folders). A file named itself is read even
// when a .gitignore excludes it. A folder inside a git repository follows the
// .gitignore files above it too, up to the repository's top.
void WalkTree(const std::vector<std::string>& paths, const TreeVisitor& visitor);

// The same walk in two steps, for readers that share the files out among
// threads: the regular files to read, in walk order (links and paths that
// are not there go to `skipped`), then each file's text, or why it is
// passed by.
std::vector<std::string> TreeFiles(const std::vector<std::string>& paths,
                                   const std::function<void(const SkippedPath&)>& skipped);
struct TreeText {
    std::string text;
    std::string skipped; // why the file is passed by (binary, unreadable); empty when read
};
TreeText ReadTreeFile(const std::string& path);

// Whether the first block of a file's contents holds a zero byte.
bool LooksBinary(std::string_view contents);

} // namespace tbcode
