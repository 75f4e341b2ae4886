// The file layer over POSIX: open/pread/pwrite/fsync, sharing kept with
// advisory locks, regular files only, symbolic links never followed.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/file/FileLayer.h"
#include "platform/file/FileStamp.h"

namespace tbfile {
namespace {

// Sharing is kept with open-file-description byte locks far past any real data.
// Each open holds shared locks that say what it does (reads, writes) and what it
// refuses to share; a new open checks for conflicting locks first. A short
// exclusive flock on the file makes check-and-lock one step between processes.
// A classic record lock on one more byte tells who holds the file (record locks
// report their owner's process, open-file-description locks do not). The index
// byte keeps readers of header and index away from a writer rewriting them.
constexpr off_t kLockBase = off_t(1) << 62;
constexpr off_t kReads = kLockBase + 0;
constexpr off_t kWrites = kLockBase + 1;
constexpr off_t kDeniesRead = kLockBase + 2;
constexpr off_t kDeniesWrite = kLockBase + 3;
// A classic record lock rather than an open-file-description lock, because F_GETLK reports the
// owning process only for classic locks.
constexpr off_t kHolder = kLockBase + 4;
constexpr off_t kIndex = kLockBase + 5;
// Taken beside kIndex only to name the index holder to a program that gives up waiting.
constexpr off_t kIndexHolder = kLockBase + 6;

// A one-byte lock description at byte, for whichever lock command uses it.
struct flock Range(short type, off_t byte)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return fl;
}

// Asked as a write lock so that any shared lock another open file description holds on the byte
// counts; fd's own description never conflicts with itself. A failed query counts as not held.
bool Held(int fd, off_t byte)
{
    struct flock fl = Range(F_WRLCK, byte);
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

// Non-blocking: fails at once when another description holds a conflicting lock on the byte.
bool HoldShared(int fd, off_t byte)
{
    struct flock fl = Range(F_RDLCK, byte);
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Returns 0 when no process holds the holder byte, or when the holder is this process, since a
// process's own classic locks never conflict with its queries.
int HolderOf(int fd)
{
    struct flock fl = Range(F_WRLCK, kHolder);
    if (fcntl(fd, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
        return 0;
    return fl.l_pid > 0 ? int(fl.l_pid) : 0;
}

// Our own programs hold the check-and-lock flock for a few system calls;
// another program (a backup or sync tool) may take a plain flock of its own on
// the file and keep it as long as it likes. So it is only ever tried, never
// waited on in the kernel: after a short spell a held flock counts as the file
// being in use, and the caller's own wait (if it has one) tries again.
constexpr auto kCheckLockSpell = std::chrono::milliseconds(50);

// Polls a non-blocking flock every millisecond for up to 50 ms; a timeout gives
// kErrSharingViolation, and any other error is mapped through FromErrno.
int32_t TakeCheckLock(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + kCheckLockSpell;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return FromErrno(errno);
        if (std::chrono::steady_clock::now() >= deadline)
            return kErrSharingViolation;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The process holding a whole-file flock on fd's file, from /proc/locks
// (whose lines read "1: FLOCK  ADVISORY  WRITE 4242 08:01:1311 0 EOF"; a
// waiter's line has "->" after the number); 0 when none is found.
int FlockHolderOf(int fd)
{
    // The key is built the way /proc/locks writes it: device major and minor in two-digit hex,
    // inode in decimal.
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return 0;
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, pid, file;
        // A waiter's line has "->" in the second field, where a holder's line has the lock kind.
        fields >> number >> kind;
        if (kind == "->")
            continue;
        fields >> advisory >> mode >> pid >> file;
        if (kind != "FLOCK" || file != id)
            continue;
        const int holder = std::atoi(pid.c_str());
        // This process's own flock (the check lock) is passed over so only another program is
        // named.
        if (holder > 0 && holder != int(getpid()))
            return holder;
    }
    return 0;
}

bool ParentFolderExists(const std::string& path)
{
    struct stat st {};
    // Unlike the bare-name rule elsewhere, the folder of a bare name is ".", which must exist as a
    // folder.
    return stat(FolderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The files this process has open through the layer, so that a refusal can
// tell that this program itself holds a file (record locks of one's own
// process are never reported).
std::mutex g_openMutex;
// One entry per live PosixFile, keyed by device and inode, so two opens of one file in this
// process give two entries.
std::multiset<std::pair<uint64_t, uint64_t>> g_open;

// {0,0} when fstat fails, which then matches no real file.
std::pair<uint64_t, uint64_t> IdOf(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return {0, 0};
    return {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

// Other opens of fd's file in this process (fd's own counted out).
bool OpenHereElsewhere(int fd)
{
    std::lock_guard<std::mutex> lock(g_openMutex);
    // More than one because fd's own PosixFile is already counted when this is asked.
    return g_open.count(IdOf(fd)) > 1;
}

std::string ReadFirstLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Owns its descriptor and registers its file in g_open for as long as it lives; Open's sharing
// locks hang on its open file description.
class PosixFile final : public File {
public:
    explicit PosixFile(int fd) : m_fd(fd), m_id(IdOf(fd))
    {
        std::lock_guard<std::mutex> lock(g_openMutex);
        g_open.insert(m_id);
    }
    ~PosixFile() override
    {
        {
            std::lock_guard<std::mutex> lock(g_openMutex);
            // find then erase removes exactly one entry, leaving the other opens of the same file
            // counted.
            g_open.erase(g_open.find(m_id));
        }
        ::close(m_fd);
    }

    // Reads until count bytes, end of file or an error; a short count with error 0 means end of
    // file, and a short count with an error gives the bytes read before it.
    IoResult ReadAt(void* buffer, int64_t count, int64_t offset) override
    {
        if (count < 0 || offset < 0)
            return {-1, kErrInvalidParameter};
        auto* p = static_cast<char*>(buffer);
        int64_t done = 0;
        while (done < count) {
            ssize_t n = ::pread(m_fd, p + done, size_t(count - done), off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return {done, FromErrno(errno)};
            }
            if (n == 0)
                break;
            done += n;
        }
        return {done, 0};
    }

    // Loops over partial writes until every byte is written or pwrite fails, returning the bytes
    // done with the error.
    IoResult WriteAt(const void* data, int64_t count, int64_t offset) override
    {
        if (count < 0 || offset < 0)
            return {-1, kErrInvalidParameter};
        auto* p = static_cast<const char*>(data);
        int64_t done = 0;
        while (done < count) {
            ssize_t n = ::pwrite(m_fd, p + done, size_t(count - done), off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return {done, FromErrno(errno)};
            }
            done += n;
        }
        return {done, 0};
    }

    Result<int64_t> Size() override
    {
        struct stat st {};
        if (fstat(m_fd, &st) != 0)
            return {-1, FromErrno(errno)};
        return {int64_t(st.st_size), 0};
    }

    int32_t Truncate(int64_t length) override
    {
        return ftruncate(m_fd, off_t(length)) == 0 ? 0 : FromErrno(errno);
    }

    int32_t Sync() override
    {
        return fsync(m_fd) == 0 ? 0 : FromErrno(errno);
    }

    Result<FileId> Id() override
    {
        struct stat st {};
        if (fstat(m_fd, &st) != 0)
            return {{}, FromErrno(errno)};
        return {{uint64_t(st.st_dev), uint64_t(st.st_ino)}, 0};
    }

    Result<unsigned> Mode() override
    {
        struct stat st {};
        if (fstat(m_fd, &st) != 0)
            return {0600, FromErrno(errno)};
        return {unsigned(st.st_mode & 07777), 0};
    }

    int32_t SetMode(unsigned mode) override { return fchmod(m_fd, mode_t(mode)) == 0 ? 0 : FromErrno(errno); }

    // Takes the check lock first, so the test for conflicts and the taking of locks happen as one
    // step against other processes; a held check lock makes the whole call fail with a sharing
    // violation.
    int32_t ShareAs(uint32_t access, uint32_t share) override
    {
        if (int32_t e = TakeCheckLock(m_fd))
            return e;
        bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
        bool shareRead = share & FILE_SHARE_READ, shareWrite = share & FILE_SHARE_WRITE;
        // A conflict is wanting what an earlier open denies, or denying what an earlier open
        // already does.
        bool conflict = (read && Held(m_fd, kDeniesRead)) || (write && Held(m_fd, kDeniesWrite)) ||
                        (!shareRead && Held(m_fd, kReads)) || (!shareWrite && Held(m_fd, kWrites));
        bool ok = !conflict;
        if (ok && read)
            ok = HoldShared(m_fd, kReads);
        if (ok && write)
            ok = HoldShared(m_fd, kWrites);
        if (ok && !shareRead)
            ok = HoldShared(m_fd, kDeniesRead);
        if (ok && !shareWrite)
            ok = HoldShared(m_fd, kDeniesWrite);
        // Only opens that write or refuse writers are marked, so a refused open can name the
        // process that holds it.
        if (ok && (write || !shareWrite)) {
            struct flock fl = Range(F_RDLCK, kHolder);
            fcntl(m_fd, F_SETLK, &fl);  // only names the holder; may fail harmlessly
        }
        // Released on every path after the check lock was won; the byte locks stay with the
        // description until it closes.
        flock(m_fd, LOCK_UN);
        return ok ? 0 : kErrSharingViolation;
    }

    // The index lock is tried again and again until the wait is over, never
    // waited on in the kernel: a holder that is stopped must not stop us. A
    // record lock beside it names the holder to a program that gives up.
    int32_t LockIndex(bool exclusive, int waitMs, int* holder) override
    {
        // Polls every 2 ms until waitMs runs out; a negative wait counts as 0, so one failed try
        // returns at once.
        const short type = exclusive ? F_WRLCK : F_RDLCK;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
        for (;;) {
            struct flock fl = Range(type, kIndex);
            if (fcntl(m_fd, F_OFD_SETLK, &fl) == 0)
                break;
            if (errno == EINTR)
                continue;
            // EAGAIN and EACCES both mean another description holds the lock; anything else is a
            // real failure.
            if (errno != EAGAIN && errno != EACCES)
                return FromErrno(errno);
            if (std::chrono::steady_clock::now() >= deadline) {
                if (holder) {
                    // Queried with the wanted type, so a shared request sees only a writer's mark
                    // and an exclusive request sees a reader's too.
                    struct flock q = Range(type, kIndexHolder);
                    *holder = fcntl(m_fd, F_GETLK, &q) == 0 && q.l_type != F_UNLCK && q.l_pid > 0 ? int(q.l_pid) : 0;
                    // Marks of this process's own opens are never reported, so another open of the
                    // file here is named as this process.
                    if (*holder == 0 && OpenHereElsewhere(m_fd))
                        *holder = int(getpid());
                }
                return kErrSharingViolation;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        struct flock mark = Range(type, kIndexHolder);
        fcntl(m_fd, F_SETLK, &mark);  // only names the holder; may fail harmlessly
        return 0;
    }

    // Unlocking ranges not held is no error, so calling this without a granted LockIndex changes
    // nothing.
    void UnlockIndex() override
    {
        struct flock mark = Range(F_UNLCK, kIndexHolder);
        fcntl(m_fd, F_SETLK, &mark);
        struct flock fl = Range(F_UNLCK, kIndex);
        fcntl(m_fd, F_OFD_SETLK, &fl);
    }

    int Descriptor() const { return m_fd; }

private:
    int m_fd;
    std::pair<uint64_t, uint64_t> m_id;
};

// Lowercase hex without leading zeros: inode 4660 gives "1234".
std::string Hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// A new file in folder (ending in '/') with no name, where the file system
// allows it (O_TMPFILE); elsewhere a named one, whose name goes to *named.
int OpenUnnamed(const std::string& folder, unsigned mode, std::string* named)
{
    // Clears *named first, so an empty name after success means the file has no name yet.
    named->clear();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(mode));
    // Only the errors that mean the folder's file system lacks O_TMPFILE fall back to a named
    // file; other failures are returned as they are.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string pattern = folder + ".tallybox-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fd;
    // Only the owner bits of mode survive on the named fallback: 0644 becomes 0600, 0400 stays
    // 0400.
    fchmod(fd, mode_t(mode & 0600));
    *named = pattern;
    return fd;
}

// Gives the file of fd (unnamed, or named from) the name path, never over
// an existing name (error 80 then).
int32_t Name(int fd, const std::string& from, const std::string& path)
{
    // Neither linkat nor link replaces an existing name, and RENAME_NOREPLACE refuses one, so an
    // existing path fails with EEXIST, mapped to kErrFileExists.
    int rc = 0;
    if (from.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
        // The AT_EMPTY_PATH form is tried only when /proc itself is missing.
        if (rc != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            rc = ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);  // no /proc: needs privilege
    } else {
        rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && errno == EINVAL) {  // a file system without it: a hard link, then the old name goes
            rc = ::link(from.c_str(), path.c_str());
            if (rc == 0)
                ::unlink(from.c_str());
        }
    }
    return rc == 0 ? 0 : FromErrno(errno);
}

class PosixFiles final : public FileLayer {
public:
    // Returns the open file in r.file, or an error with no file; r.holder is filled only when the
    // sharing check refuses the open.
    OpenResult Open(const std::string& path, uint32_t access, uint32_t share, int32_t disposition,
                    unsigned createMode) override
    {
        OpenResult r;
        if (path.empty() || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
            (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))) {
            r.error = kErrInvalidParameter;
            return r;
        }
        // O_NONBLOCK: a FIFO or device is refused below instead of waiting.
        int base = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | ((access & GENERIC_WRITE) ? O_RDWR : O_RDONLY);
        int fd = -1;
        bool existed = false;
        // Opens as existing first and creates exclusively only on ENOENT for dispositions that may
        // create; a file created by someone else in between makes the create fail with EEXIST and
        // the loop opens it as existing, for up to eight tries.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            if (disposition == CREATE_NEW) {
                fd = ::open(path.c_str(), base | O_CREAT | O_EXCL, createMode);
                break;
            }
            fd = ::open(path.c_str(), base);
            if (fd >= 0) {
                existed = true;
                break;
            }
            if (errno != ENOENT || disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)
                break;
            fd = ::open(path.c_str(), base | O_CREAT | O_EXCL, createMode);
            if (fd < 0 && errno == EEXIST)
                continue;  // made by someone else meanwhile: open it as existing
            break;
        }
        if (fd < 0) {
            int err = errno;
            r.error = FromErrno(err);
            // O_NOFOLLOW makes a symbolic link fail with ELOOP; clearing sysErrno lets ReasonText
            // keep "Access is denied." instead of the system's text.
            r.sysErrno = err == ELOOP ? 0 : err;
            if (err == ELOOP)
                r.error = kErrAccessDenied;  // a symbolic link where a file was expected
            if (err == ENOENT && !ParentFolderExists(path))
                r.error = kErrPathNotFound;
            return r;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            r.error = kErrAccessDenied;
            // st stays zeroed when fstat itself failed, so only a real folder carries EISDIR,
            // which ReasonText shows as "Is a directory.".
            r.sysErrno = S_ISDIR(st.st_mode) ? EISDIR : 0;
            return r;
        }
        // Blocking mode is restored once the file is known to be regular.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // The PosixFile owns fd from here, so each early return below closes it when file goes out
        // of scope.
        auto file = std::make_unique<PosixFile>(fd);
        if (int32_t e = file->ShareAs(access, share)) {
            r.error = e;
            // Holder lookup order: a classic holder mark, then a plain flock from /proc/locks
            // (when the check lock could not be won), then another open in this process.
            r.holder = HolderOf(fd);
            if (r.holder == 0)
                r.holder = FlockHolderOf(fd);
            if (r.holder == 0 && OpenHereElsewhere(fd))
                r.holder = int(getpid());
            return r;
        }
        // Truncation waits until the sharing check has passed, so a refused open never empties
        // someone else's file.
        if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
            if (int32_t e = file->Truncate(0)) {
                r.error = e;
                return r;
            }
        }
        r.file = std::move(file);
        r.existed = existed;
        // An existing file under OPEN_ALWAYS or CREATE_ALWAYS still comes with its file set; this
        // code reports what was found, not a failure.
        r.error = existed && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS) ? kErrAlreadyExists : 0;
        return r;
    }

    // The stamp comes from the same fstat that checked the descriptor, so it describes exactly the
    // file opened.
    Result<std::unique_ptr<File>> OpenTreeFile(const std::string& path, FileStamp& stamp) override
    {
        // O_NONBLOCK: a FIFO or device is refused below instead of waiting.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return {nullptr, errno == ELOOP ? kErrAccessDenied : FromErrno(errno)};
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return {nullptr, kErrAccessDenied};
        }
        stamp = StampOf(st);
        return {std::make_unique<PosixFile>(fd), 0};
    }

    // Example: folder "/data", prefix "t" and a file with inode 4660 is named "/data/t1234", which
    // IsTempName recognises. The file has mode 0600.
    Result<std::unique_ptr<File>> CreateTemp(const std::string& folder, const std::string& prefix,
                                             std::string* path) override
    {
        std::string base = folder.empty() ? std::string(".") : folder;
        if (base.back() != '/')
            base += '/';
        std::string from;
        int fd = OpenUnnamed(base, 0600, &from);
        if (fd < 0) {
            Result<std::unique_ptr<File>> r{nullptr, FromErrno(errno)};
            r.sysErrno = errno;
            return r;
        }
        const std::string name = base + prefix + Hex(IdOf(fd).second);
        // Naming fails when that name is already taken; the descriptor is closed and no file is
        // returned.
        if (int32_t e = Name(fd, from, name)) {
            ::close(fd);
            return {nullptr, e};
        }
        if (path)
            *path = name;
        return {std::make_unique<PosixFile>(fd), 0};
    }

    // Error codes from fill are passed through unchanged and stop everything after them.
    int32_t CreateWhole(const std::string& path, unsigned createMode,
                        const std::function<int32_t(File&)>& fill) override
    {
        const std::string folder = FolderOf(path);
        std::string from;
        // For path "/f" the folder is "/" and the argument is "//", which the system treats as the
        // root.
        int fd = OpenUnnamed(folder + "/", createMode, &from);
        if (fd < 0) {
            const int err = errno;
            return err == ENOENT && !ParentFolderExists(path) ? kErrPathNotFound : FromErrno(err);
        }
        int32_t code = 0;
        {
            // Scoped so the descriptor is closed and unregistered before the temporary name is
            // removed and the folder is flushed.
            PosixFile file(fd);
            code = fill(file);
            if (code == 0)
                code = file.Sync();
            if (code == 0)
                code = Name(file.Descriptor(), from, path);
        }
        // Only a named fallback file has a name to remove; an unnamed one vanishes when its
        // descriptor closes.
        if (code != 0 && !from.empty())
            ::unlink(from.c_str());
        // The folder is flushed after naming so that the new name itself survives a crash.
        if (code == 0)
            code = SyncFolder(folder);
        return code;
    }

    int32_t Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : FromErrno(errno); }

    // An existing name fails with EEXIST, mapped to kErrFileExists.
    int32_t MakeFolder(const std::string& path, unsigned mode) override
    {
        return ::mkdir(path.c_str(), mode_t(mode)) == 0 ? 0 : FromErrno(errno);
    }

    // POSIX rename replaces an existing to in one step.
    int32_t Rename(const std::string& from, const std::string& to) override
    {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : FromErrno(errno);
    }

    int32_t SyncFolder(const std::string& folder) override
    {
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return FromErrno(errno);
        const int32_t error = fsync(fd) == 0 ? 0 : FromErrno(errno);
        ::close(fd);
        return error;
    }

    // lstat reports a symbolic link itself; an empty or unreadable path gives kind None. Ownership
    // is judged against the effective user id.
    PathInfo Inspect(const std::string& path) override
    {
        PathInfo info;
        struct stat st {};
        if (path.empty() || lstat(path.c_str(), &st) != 0)
            return info;
        info.kind = S_ISREG(st.st_mode)   ? PathKind::Regular
                    : S_ISDIR(st.st_mode) ? PathKind::Folder
                    : S_ISLNK(st.st_mode) ? PathKind::Link
                                          : PathKind::Other;
        info.id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
        info.size = int64_t(st.st_size);
        info.mine = st.st_uid == geteuid();
        info.rootOwned = st.st_uid == 0;
        info.mode = unsigned(st.st_mode & 07777);
        return info;
    }

    // realpath fails when any part of the path is missing, with the failure mapped from errno.
    Result<std::string> Resolve(const std::string& path) override
    {
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr)
            return {{}, FromErrno(errno)};
        std::string resolved(real);
        std::free(real);
        return {resolved, 0};
    }

    Result<std::string> ReadLink(const std::string& path) override
    {
        std::string target(4096, '\0');
        // readlink adds no terminating NUL, so the returned length sets the string's size.
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return {{}, FromErrno(errno)};
        // A result that fills the whole buffer may have been cut short, so it counts as too long.
        if (std::size_t(n) == target.size())
            return {{}, kErrNameTooLong};
        target.resize(std::size_t(n));
        return {target, 0};
    }

    // Names come in the order readdir returns them, without "." and "..".
    Result<std::vector<std::string>> List(const std::string& folder) override
    {
        Result<std::vector<std::string>> r;
        DIR* d = opendir(folder.empty() ? "." : folder.c_str());
        if (d == nullptr) {
            r.error = FromErrno(errno);
            return r;
        }
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                r.value.emplace_back(e->d_name);
        }
        closedir(d);
        return r;
    }

    DriveType DriveTypeOf(const std::string& path) override
    {
        std::string p = path.empty() ? std::string(".") : path;
        struct stat st {};
        // FolderOf("/") is "/" and FolderOf(".") is ".", so the walk up to the nearest existing
        // parent stops there.
        while (stat(p.c_str(), &st) != 0) {
            std::string parent = FolderOf(p);
            if (parent == p)
                return DriveType::NoRootDir;
            p = parent;
        }
        unsigned maj = major(st.st_dev), min = minor(st.st_dev);
        // Major number 0 marks a device without a block device behind it.
        if (maj == 0)
            return DriveType::Fixed;  // tmpfs, overlay and other virtual file systems
        char link[64];
        std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", maj, min);
        char* real = realpath(link, nullptr);
        if (real == nullptr)
            return DriveType::Fixed;
        std::string dev(real);
        std::free(real);
        struct stat ps {};
        // A partition's sysfs folder sits inside its disk's, which holds the removable and device
        // files.
        if (stat((dev + "/partition").c_str(), &ps) == 0)
            dev = FolderOf(dev);
        std::string name = dev.substr(dev.find_last_of('/') + 1);
        // Devices named from "sr", or whose SCSI device type reads 5, count as CD-ROM drives.
        if (name.rfind("sr", 0) == 0 || ReadFirstLine(dev + "/device/type") == "5")
            return DriveType::CdRom;
        if (ReadFirstLine(dev + "/removable") == "1")
            return DriveType::Removable;
        return DriveType::Fixed;
    }

    bool ProcessStopped(int pid) override
    {
        if (pid <= 0)
            return false;
        const std::string stat = ReadFirstLine("/proc/" + std::to_string(pid) + "/stat");
        // The command name in parentheses may itself hold spaces and ')', so the state letter is
        // found after the last ')': in "42 (a b) T 1", it is 'T'.
        const auto close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() &&
               (stat[close + 2] == 'T' || stat[close + 2] == 't');
    }

    std::string ProcessName(int pid) override
    {
        if (pid <= 0)
            return {};
        std::string proc = "/proc/" + std::to_string(pid);
        char exe[PATH_MAX];
        // One byte is kept back in the buffer; a name that cannot be read, as for another user's
        // process, falls back to the comm file.
        ssize_t n = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
        if (n > 0) {
            std::string path(exe, size_t(n));
            return path.substr(path.find_last_of('/') + 1);
        }
        return ReadFirstLine(proc + "/comm");
    }
};

}  // namespace

FileLayer& RealFiles()
{
    // One layer for the whole program, built on first use; C++ makes that construction happen once
    // even with several threads.
    static PosixFiles layer;
    return layer;
}

bool IsTempName(const std::string& name, const std::string& prefix, uint64_t inode)
{
    // The rest of name must be exactly the inode in Hex form: with prefix "t" and inode 4660,
    // "t1234" matches but "t01234" and "t" do not.
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(prefix.size(), std::string::npos, Hex(inode)) == 0;
}

// A link whose target cannot be resolved gives an empty PathInfo, so exists() is false.
PathInfo InspectFollowed(FileLayer& files, const std::string& path)
{
    PathInfo info = files.Inspect(path);
    if (info.kind == PathKind::Link) {
        const auto resolved = files.Resolve(path);
        info = resolved.ok() ? files.Inspect(resolved.value) : PathInfo{};
    }
    return info;
}

int ThisProcessId()
{
    return int(getpid());
}

// Examples: "a/b" gives "a", "b" gives ".", "/b" gives "/", and "a/" gives "a".
std::string FolderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Example: EWOULDBLOCK becomes kErrSharingViolation; an errno not listed becomes kErrGenFailure.
int32_t FromErrno(int err)
{
    switch (err) {
    case 0: return kErrSuccess;
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EMFILE:
    case ENFILE: return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrAccessDenied;
    case EBADF: return kErrInvalidHandle;
    case ENOMEM: return kErrNotEnoughMemory;
    case EROFS: return kErrWriteProtect;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kErrNotReady;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return kErrSharingViolation;
    case EEXIST: return kErrFileExists;
    case EINVAL: return kErrInvalidParameter;
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    case ENAMETOOLONG: return kErrNameTooLong;
    case EFBIG:
    case EOVERFLOW: return kErrFileTooLarge;
    case EIO: return kErrIoDevice;
    default: return kErrGenFailure;
    }
}

// kErrGenFailure is grouped with I/O errors, and both "exists" codes share one kind.
ErrorKind KindOf(int32_t code)
{
    switch (code) {
    case kErrSuccess: return ErrorKind::None;
    case kErrFileNotFound:
    case kErrPathNotFound: return ErrorKind::NotFound;
    case kErrAccessDenied: return ErrorKind::AccessDenied;
    case kErrSharingViolation: return ErrorKind::InUse;
    case kErrFileExists:
    case kErrAlreadyExists: return ErrorKind::Exists;
    case kErrDiskFull: return ErrorKind::DiskFull;
    case kErrIoDevice:
    case kErrGenFailure: return ErrorKind::IoError;
    case kErrWriteProtect: return ErrorKind::ReadOnly;
    case kErrNotReady: return ErrorKind::NotReady;
    case kErrTooManyOpenFiles: return ErrorKind::TooManyFiles;
    case kErrNotEnoughMemory: return ErrorKind::NoMemory;
    case kErrNameTooLong: return ErrorKind::NameTooLong;
    case kErrFileTooLarge: return ErrorKind::TooLarge;
    case kErrFileCorrupt: return ErrorKind::Damaged;
    case kErrInvalidParameter:
    case kErrInvalidHandle: return ErrorKind::InvalidArgument;
    default: return ErrorKind::Other;
    }
}

// For the listed errnos, and when there is none, ErrorText already says the cause; any other errno
// is given in the system's own words.
std::string ReasonText(int32_t code, int sysErrno)
{
    // The errno values whose cause the layer's own text names as well.
    switch (sysErrno) {
    case 0:
    case ENOENT:
    case EACCES:
    case EMFILE:
    case ENFILE:
    case ENOSPC:
    case EDQUOT:
    case EEXIST:
    case ENAMETOOLONG:
    case EIO:
    case EROFS:
    case ENOMEM:
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
    case EFBIG:
        return ErrorText(code);
    default:
        return std::string(std::strerror(sysErrno)) + ".";
    }
}

// Codes outside the list get a generic sentence with the number: 999 reads "Unknown error 999.".
std::string ErrorText(int32_t code)
{
    switch (code) {
    case kErrSuccess: return "The operation completed successfully.";
    case kErrFileNotFound: return "The file cannot be found.";
    case kErrPathNotFound: return "The folder of the file cannot be found.";
    case kErrTooManyOpenFiles: return "Too many files are open.";
    case kErrAccessDenied: return "Access is denied.";
    case kErrInvalidHandle: return "The file is not open.";
    case kErrNotEnoughMemory: return "There is not enough memory.";
    case kErrWriteProtect: return "The medium is write-protected.";
    case kErrNotReady: return "The device is not ready.";
    case kErrGenFailure: return "The device reported a general failure.";
    case kErrSharingViolation: return "The file is in use by another program.";
    case kErrFileExists: return "The file exists.";
    case kErrInvalidParameter: return "A parameter is incorrect.";
    case kErrDiskFull: return "There is not enough space on the disk.";
    case kErrNameTooLong: return "The file name is too long.";
    case kErrFileTooLarge: return "The file would grow beyond its size limit.";
    case kErrAlreadyExists: return "The file already exists.";
    case kErrIoDevice: return "An input or output error occurred on the device.";
    case kErrFileCorrupt: return "The file is damaged.";
    default: return "Unknown error " + std::to_string(code) + ".";
    }
}

}  // namespace tbfile
