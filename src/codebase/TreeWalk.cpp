#include "codebase/TreeWalk.h"

#include "codebase/IgnoreRules.h"
#include "platform/file/TreeFiles.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace tbcode {

namespace {

constexpr std::size_t kBinaryProbe = 8192;

bool VersionControlFolder(const std::string& name)
{
    static const char* const kNames[] = {".git", ".hg", ".svn", ".bzr", "_darcs", "CVS", ".pijul", ".jj"};
    for (const char* n : kNames)
        if (name == n)
            return true;
    return false;
}

// Lists the regular files of a tree in walk order.
class Walker {
public:
    using SkipFn = std::function<void(const SkippedPath&)>;
    Walker(std::vector<std::string>& files, const SkipFn& skipped) : FFiles(files), FSkipped(skipped) {}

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
            Skip(path, "cannot be listed: " + tbfile::ErrorText(listed.error));
            return;
        }
        std::vector<tbfile::FolderEntry>& entries = listed.value;
        std::sort(entries.begin(), entries.end(),
                  [](const tbfile::FolderEntry& a, const tbfile::FolderEntry& b) { return a.name < b.name; });
        const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
        const std::size_t rulesBefore = FRules.Size();
        for (const tbfile::FolderEntry& e : entries) {
            if (e.name == ".gitignore" && e.kind == tbfile::PathKind::Regular) {
                const auto read = tbfile::ReadRegularFile(prefix + e.name);
                if (read.ok())
                    FRules.Add(relative, read.value);
            }
        }
        for (const tbfile::FolderEntry& e : entries) {
            const std::string full = prefix + e.name;
            const bool folder = e.kind == tbfile::PathKind::Folder;
            if (folder && VersionControlFolder(e.name))
                continue;
            if (FRules.Ignored(relative + e.name, folder))
                continue;
            if (folder)
                Folder(full, relative + e.name + "/");
            else if (e.kind == tbfile::PathKind::Regular)
                File(full);
            else if (e.kind == tbfile::PathKind::Link)
                Skip(full, "a symbolic link, not followed");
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

    // A folder inside a repository also follows the .gitignore files of the
    // folders above it, up to the repository's top (the folder that holds
    // .git); returns the folder's place below that top ("" or ending in "/").
    std::string RulesAbove(const std::string& folder)
    {
        tbfile::FileLayer& files = tbfile::RealFiles();
        const auto resolved = files.Resolve(folder.empty() ? "." : folder);
        if (!resolved.ok())
            return {};
        std::vector<std::string> above; // from the folder upwards, without it
        std::string top = resolved.value;
        for (int depth = 0; depth < 64; ++depth) {
            if (files.Inspect(top + "/.git").exists())
                break;
            const std::size_t slash = top.rfind('/');
            if (slash == std::string::npos || top == "/")
                return {};
            above.push_back(top.substr(slash + 1));
            top = slash == 0 ? "/" : top.substr(0, slash);
            if (top == "/" && !files.Inspect("/.git").exists())
                return {};
        }
        if (!files.Inspect(top + "/.git").exists())
            return {};
        std::string relative;
        for (auto it = above.rbegin(); it != above.rend(); ++it) {
            const auto read = tbfile::ReadRegularFile(top + (top == "/" ? "" : "/") + relative + ".gitignore");
            if (read.ok())
                FRules.Add(relative, read.value);
            relative += *it + "/";
        }
        return relative;
    }

    void Skip(const std::string& path, const std::string& why)
    {
        if (FSkipped)
            FSkipped({path, why});
    }

private:
    std::vector<std::string>& FFiles;
    std::unordered_set<std::string> FSeen;
    const SkipFn& FSkipped;
    IgnoreRules FRules;
};

} // namespace

bool LooksBinary(std::string_view contents)
{
    return std::memchr(contents.data(), 0, std::min(contents.size(), kBinaryProbe)) != nullptr;
}

TreeText ReadTreeFile(const std::string& path)
{
    TreeText read;
    auto got = tbfile::ReadRegularFile(path);
    if (!got.ok())
        read.skipped = "cannot be read: " + tbfile::ErrorText(got.error);
    else if (LooksBinary(got.value))
        read.skipped = "a binary file";
    else
        read.text = std::move(got.value);
    return read;
}

void WalkTree(const std::vector<std::string>& paths, const TreeVisitor& visitor)
{
    for (const std::string& path : TreeFiles(paths, visitor.skipped)) {
        const TreeText read = ReadTreeFile(path);
        if (!read.skipped.empty()) {
            if (visitor.skipped)
                visitor.skipped({path, read.skipped});
        } else {
            visitor.file(path, read.text);
        }
    }
}

std::vector<std::string> TreeFiles(const std::vector<std::string>& paths,
                                   const std::function<void(const SkippedPath&)>& skipped)
{
    std::vector<std::string> files;
    Walker walker(files, skipped);
    for (const std::string& given : paths) {
        // "./src/" and "src" reach the same files under the same names.
        std::string path = given;
        while (path.size() > 2 && path.compare(0, 2, "./") == 0)
            path.erase(0, 2);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const auto kind = tbfile::RealFiles().Inspect(path).kind;
        if (kind == tbfile::PathKind::Folder)
            walker.Top(path == "." ? "" : path);
        else if (kind == tbfile::PathKind::Regular)
            walker.File(path);
        else if (kind == tbfile::PathKind::Link)
            walker.Skip(path, "a symbolic link, not followed");
        else if (kind == tbfile::PathKind::None)
            walker.Skip(path, "no such file or folder");
        else
            walker.Skip(path, "not a file or folder");
    }
    return files;
}

} // namespace tbcode
