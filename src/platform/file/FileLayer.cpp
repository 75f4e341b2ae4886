/*
 * Free functions over raw descriptors (Handle) that open, read, write, size, flush, copy, rename
 * and delete files, and keep each thread's outcome in a thread-local last-error code. Most calls
 * store their result code through Fail, even on success, so a caller reads LastError right after
 * the call; FromErrno maps errno values to the layer's codes and ErrorText turns a code into a
 * sentence. Open picks open-or-create from the disposition, refuses anything but a regular file,
 * and takes sharing locks through TakeShareLocks before it truncates anything. WriteAt and Flush
 * first ask detail::FaultHit whether to fail, so a test can make them report a full disk or an I/O
 * error.
 */
#include "platform/file/FileLayer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "platform/file/FaultInjection.h"

namespace tbfile {
namespace {

// Per thread, so one thread's failure never overwrites the code another thread is about to read
// with LastError.
thread_local int32_t t_lastError = 0;

// Records code as the thread's last error and hands it back, so a failing path can store and
// return its code in one expression.
int32_t Fail(int32_t code)
{
    t_lastError = code;
    return code;
}

// Sharing is kept with open-file-description byte locks far past any real data.
// Each open holds shared locks that say what it does (reads, writes) and what it
// refuses to share; a new open checks for conflicting locks first. A short
// exclusive flock on the file makes check-and-lock one step between processes.
constexpr off_t kLockBase = off_t(1) << 62;
constexpr off_t kReads = kLockBase + 0;
constexpr off_t kWrites = kLockBase + 1;
constexpr off_t kDeniesRead = kLockBase + 2;
constexpr off_t kDeniesWrite = kLockBase + 3;

// Asks with a write lock so that any lock another open file description holds on the byte, shared
// or not, counts as held; locks of h's own description never conflict with it. A failed query
// counts as not held.
bool Held(Handle h, off_t byte)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    if (fcntl(h, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

// Non-blocking: fails at once rather than waiting when another description holds a conflicting
// lock on the byte.
bool HoldShared(Handle h, off_t byte)
{
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return fcntl(h, F_OFD_SETLK, &fl) == 0;
}

// A bare name has its folder in the current one and counts as existing; "/f" checks "/", and
// "a/b/f" checks "a/b", which must be a folder and not a file.
bool ParentFolderExists(const char* path)
{
    std::string p(path);
    auto slash = p.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    std::string dir = slash == 0 ? "/" : p.substr(0, slash);
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Examples: "a/b" gives "a", "b" gives ".", "/b" gives "/". A trailing slash counts as the last
// separator, so "a/" gives "a".
std::string FolderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Empty when the file cannot be opened or is empty; the line is returned without its newline.
std::string ReadFirstLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

int32_t LastError()
{
    return t_lastError;
}

// Lets a caller put a code in place for the current thread; the layer's own calls overwrite it
// with their next Fail.
void SetLastError(int32_t code)
{
    t_lastError = code;
}

// Example: EWOULDBLOCK from a lock means another open holds the file and becomes
// kErrSharingViolation; an errno not listed becomes kErrGenFailure.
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

// Codes outside the list get a generic sentence carrying the number, so 999 reads "Unknown error
// 999.".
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

// Returns the descriptor in r.handle, or an error with no handle. A path with symbolic links is
// followed. TRUNCATE_EXISTING without write access is refused up front, since truncating needs a
// writable descriptor.
OpenResult Open(const char* path, uint32_t access, uint32_t share, int32_t disposition,
                unsigned createMode)
{
    OpenResult r;
    if (path == nullptr || *path == '\0' || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))) {
        r.error = Fail(kErrInvalidParameter);
        return r;
    }
    // Write access always opens read-write, so the descriptor can also be read and take the shared
    // read locks.
    int base = O_CLOEXEC | ((access & GENERIC_WRITE) ? O_RDWR : O_RDONLY);
    int fd = -1;
    bool existed = false;
    // Open-as-existing is tried first; only on ENOENT, and only for dispositions that may create,
    // is an exclusive create tried. If another process creates the file in between, the create
    // fails with EEXIST and the loop opens it as existing; after eight such races the EEXIST
    // stands and reports kErrFileExists.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        if (disposition == CREATE_NEW) {
            fd = ::open(path, base | O_CREAT | O_EXCL, createMode);
            break;
        }
        fd = ::open(path, base);
        if (fd >= 0) {
            existed = true;
            break;
        }
        // Any error other than "not there" (access denied, too many files) ends the loop, as does
        // a disposition that must not create.
        if (errno != ENOENT || disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)
            break;
        fd = ::open(path, base | O_CREAT | O_EXCL, createMode);
        if (fd < 0 && errno == EEXIST)
            continue;  // made by someone else meanwhile: open it as existing
        break;
    }
    if (fd < 0) {
        int err = errno;
        int32_t code = FromErrno(err);
        // Example: "/no/such/f" with OPEN_EXISTING gets ENOENT; since "/no/such" is missing too,
        // the caller learns the folder, not the file, is absent.
        if (err == ENOENT && !ParentFolderExists(path))
            code = kErrPathNotFound;
        r.error = Fail(code);
        return r;
    }
    struct stat st {};
    // A folder, device or FIFO that opened is closed again and reported as access denied.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.error = Fail(kErrAccessDenied);
        return r;
    }
    // Sharing is checked before any truncation, so an open that is refused never empties a file
    // another open is using.
    if (!TakeShareLocks(fd, access, share)) {
        ::close(fd);
        r.error = Fail(kErrSharingViolation);
        return r;
    }
    // A file this call created is already empty and needs no truncation.
    if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
        if (ftruncate(fd, 0) != 0) {
            int err = errno;
            ::close(fd);
            r.error = Fail(FromErrno(err));
            return r;
        }
    }
    r.handle = fd;
    r.existed = existed;
    // Success with an existing file under OPEN_ALWAYS or CREATE_ALWAYS is still reported through
    // kErrAlreadyExists, with a valid handle in r.handle; callers must not treat that code as
    // failure.
    r.error = Fail(existed && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS) ? kErrAlreadyExists
                                                                                            : kErrSuccess);
    return r;
}

// Example: an open reading with FILE_SHARE_READ only holds kReads and kDeniesWrite; a later open
// asking for write access then finds kDeniesWrite held and is refused, while another reader
// passes.
bool TakeShareLocks(Handle h, uint32_t access, uint32_t share)
{
    // Blocks until the whole-file flock is free, retrying when a signal interrupts; any other
    // flock failure refuses the open.
    while (flock(h, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    bool shareRead = share & FILE_SHARE_READ, shareWrite = share & FILE_SHARE_WRITE;
    // An open conflicts when it wants what an earlier open denies, or denies what an earlier open
    // already does.
    bool conflict = (read && Held(h, kDeniesRead)) || (write && Held(h, kDeniesWrite)) ||
                    (!shareRead && Held(h, kReads)) || (!shareWrite && Held(h, kWrites));
    bool ok = !conflict;
    if (ok && read)
        ok = HoldShared(h, kReads);
    if (ok && write)
        ok = HoldShared(h, kWrites);
    if (ok && !shareRead)
        ok = HoldShared(h, kDeniesRead);
    if (ok && !shareWrite)
        ok = HoldShared(h, kDeniesWrite);
    // Released on success and failure alike; the byte locks stay with the open file description
    // until it is closed.
    flock(h, LOCK_UN);
    Fail(ok ? kErrSuccess : kErrSharingViolation);
    return ok;
}

// A negative handle is ignored, so closing kInvalidHandle does nothing.
void Close(Handle h)
{
    if (h >= 0)
        ::close(h);
}

// Reads until count bytes arrive, end of file, or an error; a short count with success means end
// of file. Example: 100 bytes at offset 90 of a 120-byte file gives 30.
int64_t ReadAt(Handle h, void* buffer, int64_t count, int64_t offset)
{
    if (count < 0 || offset < 0) {
        Fail(kErrInvalidParameter);
        return -1;
    }
    auto* p = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(h, p + done, size_t(count - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(FromErrno(errno));
            // Bytes already read are returned with the error set, so -1 means nothing was read at
            // all.
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    Fail(kErrSuccess);
    return done;
}

int64_t WriteAt(Handle h, const void* data, int64_t count, int64_t offset)
{
    if (count < 0 || offset < 0) {
        Fail(kErrInvalidParameter);
        return -1;
    }
    FaultKind fault;
    // When a fault is set for writes, nothing below runs: DiskFull and IoError fail outright, and
    // any other kind writes only the first half.
    if (detail::FaultHit(FaultOp::Write, &fault)) {
        if (fault == FaultKind::DiskFull) {
            Fail(kErrDiskFull);
            return -1;
        }
        if (fault == FaultKind::IoError) {
            Fail(kErrIoDevice);
            return -1;
        }
        // Example: count 7 writes 3 bytes at offset and returns 3 with disk full; a failed or
        // shorter pwrite returns 0.
        int64_t half = count / 2;
        if (half > 0 && ::pwrite(h, data, size_t(half), off_t(offset)) != half)
            half = 0;
        Fail(kErrDiskFull);
        return half;
    }
    auto* p = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(h, p + done, size_t(count - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(FromErrno(errno));
            return done > 0 ? done : -1;
        }
        done += n;
    }
    Fail(kErrSuccess);
    return done;
}

int64_t Size(Handle h)
{
    struct stat st {};
    if (fstat(h, &st) != 0) {
        Fail(FromErrno(errno));
        return -1;
    }
    Fail(kErrSuccess);
    return int64_t(st.st_size);
}

bool Truncate(Handle h, int64_t length)
{
    if (ftruncate(h, off_t(length)) != 0) {
        Fail(FromErrno(errno));
        return false;
    }
    Fail(kErrSuccess);
    return true;
}

// fsync forces the file's data and metadata to the device; an injected fault fails the call before
// fsync runs.
bool Flush(Handle h)
{
    FaultKind fault;
    if (detail::FaultHit(FaultOp::Flush, &fault)) {
        Fail(fault == FaultKind::DiskFull ? kErrDiskFull : kErrIoDevice);
        return false;
    }
    if (fsync(h) != 0) {
        Fail(FromErrno(errno));
        return false;
    }
    Fail(kErrSuccess);
    return true;
}

// Returns 0600 when fstat fails, without touching the last error.
unsigned Mode(Handle h)
{
    struct stat st {};
    if (fstat(h, &st) != 0)
        return 0600;
    return unsigned(st.st_mode & 07777);
}

// Unlike most calls here, success leaves the last error as it was.
bool SetMode(Handle h, unsigned mode)
{
    if (fchmod(h, mode_t(mode)) != 0) {
        Fail(FromErrno(errno));
        return false;
    }
    return true;
}

// Example: folder "/tmp" and prefix "tb" make the template "/tmp/tbXXXXXX"; an empty folder means
// the current one. The real name goes to *path when path is given.
Handle MakeTempFile(const std::string& folder, const char* prefix, std::string* path)
{
    std::string name = (folder.empty() ? std::string(".") : folder);
    if (name.back() != '/')
        name += '/';
    name += prefix;
    name += "XXXXXX";
    // mkostemp rewrites the six X characters in place and needs a writable, NUL-ended buffer,
    // hence the copy out of the string.
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        Fail(FromErrno(errno));
        return kInvalidHandle;
    }
    if (path)
        *path = buf.data();
    Fail(kErrSuccess);
    return fd;
}

// Copies in 1 MiB chunks and flushes the copy before closing; to is created with 0600 or truncated
// if it exists.
bool CopyFile(const char* from, const char* to)
{
    int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        Fail(FromErrno(errno));
        return false;
    }
    int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        Fail(FromErrno(errno));
        ::close(in);
        return false;
    }
    std::vector<char> buf(1 << 20);
    int64_t pos = 0;
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Fail(FromErrno(errno));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // A short or failed write ends the copy; WriteAt has already set the last error.
        if (WriteAt(out, buf.data(), n, pos) != n) {
            ok = false;
            break;
        }
        pos += n;
    }
    if (ok)
        ok = Flush(out);
    ::close(in);
    // A failing close is counted as failure only when nothing failed earlier, so the first error
    // is the one kept.
    if (::close(out) != 0 && ok) {
        Fail(FromErrno(errno));
        ok = false;
    }
    if (ok)
        Fail(kErrSuccess);
    return ok;
}

bool DeleteFile(const char* path)
{
    if (::unlink(path) != 0) {
        Fail(FromErrno(errno));
        return false;
    }
    Fail(kErrSuccess);
    return true;
}

bool RenameFile(const char* from, const char* to)
{
    if (::rename(from, to) != 0) {
        Fail(FromErrno(errno));
        return false;
    }
    Fail(kErrSuccess);
    return true;
}

// fsync on the folder itself brings new, renamed and removed names to the disk; an empty folder
// means the current one.
bool FlushFolder(const std::string& folder)
{
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Fail(FromErrno(errno));
        return false;
    }
    bool ok = Flush(fd);
    ::close(fd);
    return ok;
}

// Follows symbolic links; a null, empty or unreadable path reports nothing there.
PathInfo Inspect(const char* path)
{
    PathInfo info;
    struct stat st {};
    if (path && *path && stat(path, &st) == 0) {
        info.exists = true;
        info.isDirectory = S_ISDIR(st.st_mode);
    }
    return info;
}

// A missing path is classified by its nearest existing parent; only when no parent can be read is
// it NoRootDir.
DriveType DriveTypeOf(const char* path)
{
    if (path == nullptr || *path == '\0')
        path = ".";
    std::string p(path);
    struct stat st {};
    // FolderOf("/") is "/" and FolderOf(".") is ".", so the walk stops at the root or the current
    // folder.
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
    // The sysfs link leads to the block device's own folder.
    char* real = realpath(link, nullptr);
    if (real == nullptr)
        return DriveType::Fixed;
    std::string dev(real);
    std::free(real);
    // A partition's folder sits inside its disk's folder, which holds the removable and device
    // files.
    if (Inspect((dev + "/partition").c_str()).exists)
        dev = FolderOf(dev);
    std::string name = dev.substr(dev.find_last_of('/') + 1);
    // Devices named from "sr", or whose SCSI device type reads 5, count as CD-ROM drives.
    if (name.rfind("sr", 0) == 0 || ReadFirstLine(dev + "/device/type") == "5")
        return DriveType::CdRom;
    if (ReadFirstLine(dev + "/removable") == "1")
        return DriveType::Removable;
    return DriveType::Fixed;
}

}  // namespace tbfile
