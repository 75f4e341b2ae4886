#pragma once
// Walks the files of a source tree as a scanner reads them: folders in name
// order, version-control folders (.git, .hg, .svn, ...) and what ignore files
// exclude skipped (git's files and rules, and ripgrep's `.ignore`), symbolic
// links not followed, binary files (a zero in their first block) and files
// over a size limit set aside before they are read whole. A file is read in
// its encoding and written back in it, in one step that keeps everything the
// file had.
#include "codebase/TextEncoding.h"
#include "platform/file/TreeFiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tbcode {

// A file or folder the walk did not read, and why.
struct SkippedPath {
    std::string path;
    std::string why;
    bool error = false; // it could not be read (not: binary, too large, a link)
};

// How much of a file the walk reads: files larger than this are passed by
// (ripgrep's --max-filesize; the same default as its usual memory limits).
struct TreeLimits {
    std::uint64_t maxFileSize = std::uint64_t(64) << 20;
};

// A size as people write it: bytes, or a number with K, M or G (powers of
// 1024), as ripgrep reads --max-filesize ("10M"). Nothing when it is none.
std::optional<std::uint64_t> ReadSizeText(std::string_view text);

struct TreeVisitor {
    // A text file and its contents.
    std::function<void(const std::string& path, std::string_view text)> file;
    // A binary file, a link, a file that could not be read, a path that is not
    // there. Files that the ignore rules exclude are not reported.
    std::function<void(const SkippedPath& skipped)> skipped;
};

// Walks each of `paths` (files or folders). A file named itself is read even
// when an ignore file excludes it. A folder inside a git repository follows
// the ignore files above it too, up to the repository's top, and the
// repository's own (info/exclude, core.excludesFile).
void WalkTree(tbfile::FileLayer& files, const std::vector<std::string>& paths, const TreeVisitor& visitor,
              const TreeLimits& limits = {});

// The same walk in two steps, for readers that share the files out among
// threads: the regular files to read, in walk order (links, paths that are
// not there and folders that cannot be listed go to `skipped`), then each
// file's text, or why it is passed by.
std::vector<std::string> TreeFiles(tbfile::FileLayer& files, const std::vector<std::string>& paths,
                                   const std::function<void(const SkippedPath&)>& skipped);

struct TreeText {
    std::string text;    // as UTF-8: UTF-16 decoded; UTF-8 and Windows-1252 bytes as they are
    std::string skipped; // why the file is passed by; empty when read
    bool error = false;  // the skip is a failure to read (not binary, not too large)
    TextEncoding encoding = TextEncoding::Utf8;
    tbfile::FileStamp stamp; // the file as it was read
};
TreeText ReadTreeFile(tbfile::FileLayer& files, const std::string& path, const TreeLimits& limits = {});

// Writes newText back in the file's own encoding, replacing the file
// atomically only if it is unchanged since it was read; keeps mode, owner,
// group, ACL and extended attributes. A file with several hard links, a
// read-only file and one that changed since are left alone. Returns why the
// file was left alone or the write failed, or nothing on success.
std::optional<std::string> ReplaceTreeFile(const std::string& path, const TreeText& asRead,
                                           std::string_view newText);

// Why ReplaceTreeFile would leave the file alone (as it stands now), or nothing.
std::optional<std::string> WhyTreeFileNotReplaceable(const std::string& path, const TreeText& asRead);

// Whether the first block of a file's contents holds a zero byte.
bool LooksBinary(std::string_view contents);

} // namespace tbcode
