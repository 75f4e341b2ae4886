#include "codebase/TreeWalk.h"

#include "codebase/GitExcludes.h"
#include "codebase/IgnoreRules.h"
#include "platform/file/TreeRewrite.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace tbcode {

namespace {

// The first block, judged before the rest is read (as git and ripgrep judge).
constexpr std::size_t kBinaryProbe = 8192;
constexpr std::size_t kReadChunk = std::size_t(1) << 20;

bool VersionControlFolder(const std::string& name)
{
    static const char* const kNames[] = {".git", ".hg", ".svn", ".bzr", "_darcs", "CVS", ".pijul", ".jj"};
    for (const char* n : kNames)
        if (name == n)
            return true;
    return false;
}

std::string ReadText(const std::string& path)
{
    auto read = tbfile::ReadRegularFile(path);
    return read.ok() ? std::move(read.value) : std::string();
}

std::string SizeText(std::uint64_t bytes)
{
    static const char* const kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (unit < 4 && bytes >= 1024 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return std::to_string(bytes) + " " + kUnits[unit];
}

std::string TooLarge(std::uint64_t limit)
{
    return "larger than " + SizeText(limit) + " (--max-filesize)";
}

// Lists the regular files of a tree in walk order.
class Walker {
public:
    using SkipFn = std::function<void(const SkippedPath&)>;
    Walker(tbfile::FileLayer& layer, std::vector<std::string>& files, const SkipFn& skipped)
        : FLayer(layer), FFiles(files), FSkipped(skipped)
    {
    }

    // Each file once, however many of the paths given reach it.
    void File(const std::string& path)
    {
        if (FSeen.insert(path).second)
            FFiles.push_back(path);
    }

    // `path` is the folder as the user sees it; `relative` its place below
    // the top ("" or ending in "/"), which the ignore rules speak of.
    void Folder(const std::string& path, const std::string& relative)
    {
        auto listed = tbfile::ListFolder(path);
        if (!listed.ok()) {
            Skip(path.empty() ? "." : path, "cannot be listed: " + tbfile::ErrorText(listed.error), true);
            return;
        }
        std::vector<tbfile::FolderEntry>& entries = listed.value;
        std::sort(entries.begin(), entries.end(),
                  [](const tbfile::FolderEntry& a, const tbfile::FolderEntry& b) { return a.name < b.name; });
        const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
        const std::size_t rulesBefore = FRules.Size();
        bool gitignore = false, ignore = false;
        for (const tbfile::FolderEntry& e : entries) {
            gitignore = gitignore || (e.name == ".gitignore" && e.kind == tbfile::PathKind::Regular);
            ignore = ignore || (e.name == ".ignore" && e.kind == tbfile::PathKind::Regular);
        }
        AddIgnoreFiles(prefix, relative, gitignore, ignore);
        for (const tbfile::FolderEntry& e : entries) {
            const std::string full = prefix + e.name;
            const bool folder = e.kind == tbfile::PathKind::Folder;
            // In a linked worktree or a submodule .git is a file naming the repository.
            if ((folder && VersionControlFolder(e.name)) || e.name == ".git")
                continue;
            // A copy that a rewrite left behind is no file of the user's.
            if (e.kind == tbfile::PathKind::Regular && tbfile::IsRewriteCopyName(e.name))
                continue;
            if (FRules.Ignored(relative + e.name, folder))
                continue;
            if (folder)
                Folder(full, relative + e.name + "/");
            else if (e.kind == tbfile::PathKind::Regular)
                File(full);
            else if (e.kind == tbfile::PathKind::Link)
                Skip(full, "a symbolic link, not followed");
            else if (e.kind == tbfile::PathKind::None)
                Skip(full, "cannot be read: it went while the folder was listed", true);
        }
        FRules.DropTo(rulesBefore);
    }

    // A folder named to the walk, with the rules above it.
    void Top(const std::string& path)
    {
        const std::size_t rulesBefore = FRules.Size();
        const std::string relative = RulesAbove(path);
        Folder(path, relative);
        FRules.DropTo(rulesBefore);
    }

    void Skip(const std::string& path, const std::string& why, bool error = false)
    {
        if (FSkipped)
            FSkipped({path, why, error});
    }

private:
    // A folder's own ignore files: git's, then ripgrep's (which outrank it).
    void AddIgnoreFiles(const std::string& prefix, const std::string& relative, bool gitignore = true,
                        bool ignore = true)
    {
        if (gitignore)
            FRules.Add(relative, ReadText(prefix + ".gitignore"));
        if (ignore)
            FRules.Add(relative, ReadText(prefix + ".ignore"), IgnoreRules::Source::IgnoreFile);
    }

    // A folder inside a repository also follows the ignore files of the
    // folders above it, up to the repository's top (the folder that holds
    // .git), and the repository's own; returns the folder's place below that
    // top ("" or ending in "/").
    std::string RulesAbove(const std::string& folder)
    {
        tbfile::FileLayer& files = FLayer;
        const auto resolved = files.Resolve(folder.empty() ? "." : folder);
        if (!resolved.ok())
            return {};
        std::vector<std::string> above; // from the folder upwards, without it
        std::string top = resolved.value;
        while (!files.Inspect(top + (top == "/" ? ".git" : "/.git")).exists()) {
            const std::size_t slash = top.rfind('/');
            if (slash == std::string::npos || top == "/")
                return {};
            above.push_back(top.substr(slash + 1));
            top = slash == 0 ? "/" : top.substr(0, slash);
        }
        AddRepositoryExcludes(files, top == "/" ? "" : top, FRules);
        const std::string topPrefix = top == "/" ? "/" : top + "/";
        std::string relative;
        for (auto it = above.rbegin(); it != above.rend(); ++it) {
            AddIgnoreFiles(topPrefix + relative, relative);
            relative += *it + "/";
        }
        return relative;
    }

    tbfile::FileLayer& FLayer;
    std::vector<std::string>& FFiles;
    std::unordered_set<std::string> FSeen;
    const SkipFn& FSkipped;
    IgnoreRules FRules;
};

} // namespace

std::optional<std::uint64_t> ReadSizeText(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    int shift = 0;
    const char unit = text.back();
    if (unit == 'K' || unit == 'k' || unit == 'M' || unit == 'm' || unit == 'G' || unit == 'g') {
        shift = unit == 'K' || unit == 'k' ? 10 : unit == 'M' || unit == 'm' ? 20 : 30;
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoull(std::string(text)) << shift;
}

bool LooksBinary(std::string_view contents)
{
    return std::memchr(contents.data(), 0, std::min(contents.size(), kBinaryProbe)) != nullptr;
}

TreeText ReadTreeFile(tbfile::FileLayer& files, const std::string& path, const TreeLimits& limits)
{
    TreeText read;
    tbfile::TreeFileReader file;
    if (const int32_t code = file.Open(files, path)) {
        read.skipped = "cannot be read: " + tbfile::ErrorText(code);
        read.error = true;
        return read;
    }
    read.stamp = file.Stamp();
    if (std::uint64_t(read.stamp.size) > limits.maxFileSize) {
        read.skipped = TooLarge(limits.maxFileSize);
        return read;
    }
    std::string bytes;
    // The size it had when opened, and a byte more to see that it ends; at
    // least the first block, which is read whole to look for a zero.
    bytes.reserve(std::max(kBinaryProbe, std::size_t(std::min<std::uint64_t>(std::uint64_t(read.stamp.size),
                                                                              limits.maxFileSize))) +
                  1);
    auto fail = [&](int32_t code) {
        read.skipped = "cannot be read: " + tbfile::ErrorText(code);
        read.error = true;
        return read;
    };
    while (bytes.size() < kBinaryProbe) {
        const auto got = file.ReadMore(bytes, kBinaryProbe - bytes.size());
        if (!got.ok())
            return fail(got.error);
        if (got.value == 0)
            break;
    }
    const std::optional<TextEncoding> utf16 = Utf16ByMark(bytes);
    if (utf16 ? Utf16HasZero(bytes, *utf16) : LooksBinary(bytes)) {
        read.skipped = "a binary file";
        return read;
    }
    for (;;) {
        // Within the room reserved, so that the last read does not double it.
        const std::size_t room = bytes.capacity() - bytes.size();
        const auto got = file.ReadMore(bytes, room > 0 ? std::min(room, kReadChunk) : kReadChunk);
        if (!got.ok())
            return fail(got.error);
        if (got.value == 0)
            break;
        if (bytes.size() > limits.maxFileSize) { // it grew while it was read
            read.skipped = TooLarge(limits.maxFileSize);
            return read;
        }
    }
    if (utf16) {
        auto text = DecodeUtf16(bytes, *utf16);
        if (!text) {
            read.skipped = "a binary file (UTF-16 with an odd number of bytes)";
            return read;
        }
        read.text = std::move(*text);
        read.encoding = *utf16;
    } else {
        read.encoding = ByteEncoding(bytes);
        read.text = std::move(bytes);
    }
    return read;
}

std::optional<std::string> ReplaceTreeFile(const std::string& path, const TreeText& asRead, std::string_view newText)
{
    if (asRead.encoding == TextEncoding::Utf16Le || asRead.encoding == TextEncoding::Utf16Be) {
        const auto bytes = EncodeUtf16(newText, asRead.encoding);
        if (!bytes)
            return "the new text cannot be written as " + std::string(EncodingName(asRead.encoding));
        return tbfile::ReplaceFileContents(path, asRead.stamp, *bytes);
    }
    return tbfile::ReplaceFileContents(path, asRead.stamp, newText);
}

std::optional<std::string> WhyTreeFileNotReplaceable(const std::string& path, const TreeText& asRead)
{
    return tbfile::WhyNotReplaceable(path, asRead.stamp);
}

void WalkTree(tbfile::FileLayer& files, const std::vector<std::string>& paths, const TreeVisitor& visitor,
              const TreeLimits& limits)
{
    for (const std::string& path : TreeFiles(files, paths, visitor.skipped)) {
        const TreeText read = ReadTreeFile(files, path, limits);
        if (!read.skipped.empty()) {
            if (visitor.skipped)
                visitor.skipped({path, read.skipped, read.error});
        } else {
            visitor.file(path, read.text);
        }
    }
}

std::vector<std::string> TreeFiles(tbfile::FileLayer& layer, const std::vector<std::string>& paths,
                                   const std::function<void(const SkippedPath&)>& skipped)
{
    std::vector<std::string> files;
    Walker walker(layer, files, skipped);
    for (const std::string& given : paths) {
        // "./src/" and "src" reach the same files under the same names.
        std::string path = given;
        while (path.size() > 2 && path.compare(0, 2, "./") == 0)
            path.erase(0, 2);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const auto kind = layer.Inspect(path).kind;
        if (kind == tbfile::PathKind::Folder)
            walker.Top(path == "." ? "" : path);
        else if (kind == tbfile::PathKind::Regular)
            walker.File(path);
        else if (kind == tbfile::PathKind::Link)
            walker.Skip(path, "a symbolic link, not followed");
        else if (kind == tbfile::PathKind::None)
            walker.Skip(path, "no such file or folder", true);
        else
            walker.Skip(path, "not a file or folder");
    }
    return files;
}

} // namespace tbcode
