#include "codebase/TreeWalk.h"

#include "codebase/IgnoreRules.h"
#include "platform/file/TreeFiles.h"

#include <algorithm>
#include <cstring>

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

class Walker {
public:
    explicit Walker(const TreeVisitor& visitor) : FVisitor(visitor) {}

    void File(const std::string& path)
    {
        const auto read = tbfile::ReadRegularFile(path);
        if (!read.ok()) {
            Skip(path, "cannot be read: " + tbfile::ErrorText(read.error));
            return;
        }
        if (LooksBinary(read.value)) {
            Skip(path, "a binary file");
            return;
        }
        FVisitor.file(path, read.value);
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

    void Skip(const std::string& path, const std::string& why)
    {
        if (FVisitor.skipped)
            FVisitor.skipped({path, why});
    }

private:
    const TreeVisitor& FVisitor;
    IgnoreRules FRules;
};

} // namespace

bool LooksBinary(std::string_view contents)
{
    return std::memchr(contents.data(), 0, std::min(contents.size(), kBinaryProbe)) != nullptr;
}

void WalkTree(const std::vector<std::string>& paths, const TreeVisitor& visitor)
{
    for (const std::string& path : paths) {
        Walker walker(visitor);
        const auto kind = tbfile::RealFiles().Inspect(path).kind;
        if (kind == tbfile::PathKind::Folder)
            walker.Folder(path == "." ? "" : path, "");
        else if (kind == tbfile::PathKind::Regular)
            walker.File(path);
        else if (kind == tbfile::PathKind::Link)
            walker.Skip(path, "a symbolic link, not followed");
        else if (kind == tbfile::PathKind::None)
            walker.Skip(path, "no such file or folder");
        else
            walker.Skip(path, "not a file or folder");
    }
}

} // namespace tbcode
