#include "platform/file/TreeRewrite.h"

#include "platform/file/FileStamp.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace tbfile {

namespace {

// A descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : FFd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    int get() const { return FFd; }
    void reset(int fd)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }
    bool ok() const { return FFd >= 0; }

private:
    int FFd;
};

std::string SystemText(int err)
{
    std::string text = ErrorText(FromErrno(err));
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string HiddenCopyName(uint64_t inode)
{
    static std::mutex lock;
    static std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    char tail[7];
    {
        std::lock_guard<std::mutex> hold(lock);
        for (int i = 0; i < 6; ++i)
            tail[i] = kLetters[random() % 36];
    }
    tail[6] = 0;
    char number[24];
    std::snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(inode));
    return std::string(kRewriteCopyPrefix) + number + "-" + tail;
}

// The names of a file's extended attributes (its access control list is
// one of them, system.posix_acl_access).
bool AttributeNames(int fd, std::vector<std::string>& names)
{
    names.clear();
    std::vector<char> list(1024);
    for (;;) {
        const ssize_t n = ::flistxattr(fd, list.data(), list.size());
        if (n >= 0) {
            for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(list.data() + at)) + 1)
                names.emplace_back(list.data() + at);
            return true;
        }
        if (errno == ENOTSUP)
            return true;
        if (errno != ERANGE)
            return false;
        list.resize(list.size() * 4);
    }
}

// Gives `to` exactly the extended attributes of `from`: a copy made in a
// folder with a default ACL has one of its own that the old file lacked.
std::optional<std::string> CopyAttributes(int from, int to)
{
    std::vector<std::string> wanted, present;
    if (!AttributeNames(from, wanted) || !AttributeNames(to, present))
        return "its extended attributes cannot be read: " + SystemText(errno);
    for (const std::string& name : present) {
        bool keep = false;
        for (const std::string& w : wanted)
            keep = keep || w == name;
        if (!keep && ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA)
            return "the attribute " + name + " cannot be kept as it was: " + SystemText(errno);
    }
    std::vector<char> value(256);
    for (const std::string& name : wanted) {
        ssize_t n;
        while ((n = ::fgetxattr(from, name.c_str(), value.data(), value.size())) < 0 && errno == ERANGE)
            value.resize(value.size() * 4);
        if (n < 0 || ::fsetxattr(to, name.c_str(), value.data(), std::size_t(n), 0) != 0)
            return "the attribute " + name + " cannot be kept: " + SystemText(errno);
    }
    return std::nullopt;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Why the user may not have the file rewritten, if so. The super-user may
// write anything: a file with no write permission for anyone is read-only
// to them as well, as `rm` treats it.
std::optional<std::string> Refusal(int folder, const std::string& name, const FileStamp& now)
{
    if (now.links > 1)
        return "it has " + std::to_string(now.links) +
               " names (hard links); a new file would part it from the others, and rewriting it in place "
               "would change them too";
    const bool root = ::geteuid() == 0;
    if (root ? (now.mode & 0222) == 0 : ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
        return "it is read-only";
    if (!root && now.owner != ::geteuid())
        return "it belongs to another user, whom a new file could not keep as its owner";
    return std::nullopt;
}

// Same contents: what a write changes, leaving out the change time that a
// rename moves on.
bool SameContents(const FileStamp& a, const FileStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

// A read lease on the old file while it is replaced: the system grants it only
// while no program has the file open for writing, and marks it broken when one
// opens it for writing meanwhile. Such a program would write to the old file
// after it has gone; seeing the mark, the rewrite puts the old file back.
// Where leases are not to be had (network file systems), the checks of the
// file's size and times remain.
class Lease {
public:
    explicit Lease(int fd) : FFd(fd)
    {
        // A broken lease is told by a signal (SIGIO, which would end the
        // program): SIGURG instead, which is ignored unless caught; the
        // lease is looked at, not waited for.
        ::fcntl(fd, F_SETSIG, SIGURG);
        FHeld = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
        FRefused = !FHeld && errno == EAGAIN;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease()
    {
        if (FHeld)
            ::fcntl(FFd, F_SETLEASE, F_UNLCK);
    }
    bool Refused() const { return FRefused; }
    bool Broken() const { return FHeld && ::fcntl(FFd, F_GETLEASE) != F_RDLCK; }

private:
    int FFd;
    bool FHeld = false;
    bool FRefused = false;
};

// A hidden copy that holds something of the user's gets a name in sight that
// no later run removes; the path it then has.
std::string Rescued(int folder, const std::string& folderPath, const std::string& copyName)
{
    const std::string rescued = "tallybox-rescued" + copyName.substr(kRewriteCopyPrefix.size() - 1);
    const bool renamed = ::renameat(folder, copyName.c_str(), folder, rescued.c_str()) == 0;
    return folderPath + "/" + (renamed ? rescued : copyName);
}

// Folders cleared of leftover copies by this process already.
bool FirstVisit(const std::string& folder)
{
    static std::mutex lock;
    static std::set<std::string> seen;
    std::lock_guard<std::mutex> hold(lock);
    return seen.insert(folder).second;
}

}  // namespace

bool IsRewriteCopyName(std::string_view name)
{
    if (name.substr(0, kRewriteCopyPrefix.size()) != kRewriteCopyPrefix)
        return false;
    name.remove_prefix(kRewriteCopyPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || name.size() - dash - 1 != 6)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        const bool letter = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
        if (i == dash ? c != '-' : i < dash ? !hex : !letter)
            return false;
    }
    return true;
}

int RemoveLeftoverCopies(const std::string& folder)
{
    auto listed = ListFolder(folder);
    if (!listed.ok())
        return 0;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    for (const FolderEntry& e : listed.value) {
        if (e.kind != PathKind::Regular || !IsRewriteCopyName(e.name))
            continue;
        // A running rewrite holds its copy locked until it has removed it.
        const std::string path = prefix + e.name;
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.ok() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

namespace {

// The folder that holds the file at `path`, and the file's name in it.
std::pair<std::string, std::string> FolderAndName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

std::optional<std::string> WhyNotReplaceable(const std::string& path, const FileStamp& asRead)
{
    const auto [folderPath, name] = FolderAndName(path);
    Fd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.ok())
        return "its folder cannot be opened: " + SystemText(errno);
    if (::faccessat(folder.get(), ".", W_OK, AT_EACCESS) != 0)
        return "its folder cannot be written: " + SystemText(errno);
    struct stat st {};
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return "it cannot be found again: " + SystemText(errno);
    if (!S_ISREG(st.st_mode))
        return "it is no longer a regular file";
    const FileStamp now = StampOf(st);
    if (!now.SameAs(asRead))
        return "it changed after it was read";
    return Refusal(folder.get(), name, now);
}

std::optional<std::string> ReplaceFileContents(const std::string& path, const FileStamp& asRead,
                                               std::string_view bytes)
{
    const auto [folderPath, name] = FolderAndName(path);
    Fd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.ok())
        return "its folder cannot be opened: " + SystemText(errno);
    if (FirstVisit(folderPath))
        RemoveLeftoverCopies(folderPath);

    Fd old(::openat(folder.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (!old.ok() || ::fstat(old.get(), &st) != 0)
        return "it cannot be opened again: " + SystemText(errno);
    if (!S_ISREG(st.st_mode))
        return "it is no longer a regular file";
    const FileStamp now = StampOf(st);
    if (!now.SameAs(asRead))
        return "it changed after it was read";
    if (auto why = Refusal(folder.get(), name, now))
        return why;
    // Another program that holds the file locked is working on it.
    if (::flock(old.get(), LOCK_EX | LOCK_NB) != 0)
        return "another program holds it locked";
    Lease lease(old.get());
    if (lease.Refused())
        return "another program has it open for writing";

    std::string copyName;
    Fd copy(::openat(folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!copy.ok()) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return "no new file can be made beside it: " + SystemText(errno);
        // No unnamed files here: a hidden name that scans pass by and the
        // next run removes.
        copyName = HiddenCopyName(now.inode);
        copy.reset(::openat(folder.get(), copyName.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
        if (!copy.ok())
            return "no new file can be made beside it: " + SystemText(errno);
    }
    ::flock(copy.get(), LOCK_EX);
    auto discard = [&](std::string why) -> std::optional<std::string> {
        if (!copyName.empty())
            ::unlinkat(folder.get(), copyName.c_str(), 0);
        return why;
    };

    if (!WriteAll(copy.get(), bytes))
        return discard("the new contents cannot be written: " + SystemText(errno));
    if (::fchown(copy.get(), now.owner, now.group) != 0)
        return discard("its owner and group cannot be kept: " + SystemText(errno));
    if (auto why = CopyAttributes(old.get(), copy.get()))
        return discard(*why);
    // Last: a change of owner clears the set-id bits.
    if (::fchmod(copy.get(), mode_t(now.mode)) != 0)
        return discard("its mode cannot be kept: " + SystemText(errno));
    if (::fsync(copy.get()) != 0)
        return discard("the new contents cannot be flushed: " + SystemText(errno));

    if (copyName.empty()) {
        copyName = HiddenCopyName(now.inode);
        const std::string self = "/proc/self/fd/" + std::to_string(copy.get());
        int linked = ::linkat(AT_FDCWD, self.c_str(), folder.get(), copyName.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) // no /proc: this way needs privilege
            linked = ::linkat(copy.get(), "", folder.get(), copyName.c_str(), AT_EMPTY_PATH);
        if (linked != 0) {
            copyName.clear();
            return "the new file cannot be named: " + SystemText(errno);
        }
    }
    struct stat again {};
    if (::fstatat(folder.get(), name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
        !StampOf(again).SameAs(asRead))
        return discard("it changed after it was read");

    if (::renameat2(folder.get(), copyName.c_str(), folder.get(), name.c_str(), RENAME_EXCHANGE) == 0) {
        // The old file now stands at the hidden name, out of reach of
        // anyone who opens the file by its name. If it was written between
        // the check above and the swap, the swap is undone.
        if (::fstat(old.get(), &again) != 0 || !SameContents(StampOf(again), asRead) || lease.Broken()) {
            if (::renameat2(folder.get(), copyName.c_str(), folder.get(), name.c_str(), RENAME_EXCHANGE) != 0)
                return "it changed while it was being replaced, and the old file is kept as " +
                       Rescued(folder.get(), folderPath, copyName) + ": " + SystemText(errno);
            if (::fstat(copy.get(), &again) == 0 && again.st_size != off_t(bytes.size()))
                return "it changed while it was being replaced; what was written to it in that moment is kept in " +
                       Rescued(folder.get(), folderPath, copyName);
            return discard("it changed after it was read");
        }
        ::unlinkat(folder.get(), copyName.c_str(), 0);
    } else if (errno == EINVAL || errno == ENOSYS) {
        // No swap on this file system: a plain rename over it.
        if (::renameat(folder.get(), copyName.c_str(), folder.get(), name.c_str()) != 0)
            return discard("the new file cannot take its place: " + SystemText(errno));
    } else {
        return discard("the new file cannot take its place: " + SystemText(errno));
    }
    ::fsync(folder.get());
    return std::nullopt;
}

}  // namespace tbfile
