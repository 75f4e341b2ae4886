#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file/FileConstants.h"

// The file layer: every file operation of the data file library goes through
// an object of this interface, handed in by the caller, so that tests can put
// layers of their own in its place (failing disks, power cuts). Each call gives
// its result and its error number (FileConstants.h, 0 on success) together.
// RealFiles() is the layer over POSIX.
namespace tbfile {

template <class T>
struct Result {
    T value{};
    int32_t error = 0;
    bool ok() const { return error == 0; }
    int sysErrno = 0; // the system's own error number behind error, when there is one
};

// What went wrong, whatever number the data file gives it.
enum class ErrorKind {
    None,
    NotFound,       // the file, or a folder on its path, is not there
    AccessDenied,   // not allowed, or not a regular file
    InUse,          // another program holds it
    Exists,
    DiskFull,
    IoError,        // the device failed
    ReadOnly,       // a write-protected medium or file system
    NotReady,       // no medium, no device
    TooManyFiles,
    NoMemory,
    NameTooLong,
    TooLarge,
    Damaged,
    InvalidArgument,
    Other,
};

// Bytes transferred; a short count comes with the error that cut it short.
using IoResult = Result<int64_t>;

// Which file a handle or a path names.
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// An open file. Closed when the object goes.
class File {
public:
    virtual ~File() = default;
    virtual IoResult ReadAt(void* buffer, int64_t count, int64_t offset) = 0;
    virtual IoResult WriteAt(const void* data, int64_t count, int64_t offset) = 0;
    virtual Result<int64_t> Size() = 0;
    virtual int32_t Truncate(int64_t length) = 0;
    // Brings every write made so far to the disk.
    virtual int32_t Sync() = 0;
    virtual Result<FileId> Id() = 0;
    virtual Result<unsigned> Mode() = 0;  // permission bits
    virtual int32_t SetMode(unsigned mode) = 0;
    // Takes the sharing locks of an open with access and share (for a file
    // made by CreateTemp that is about to take the place of another).
    virtual int32_t ShareAs(uint32_t access, uint32_t share) = 0;
    // Holds readers of the header and index off while a writer rewrites them
    // in place: exclusive for the writer, shared for a reader. Waits up to
    // waitMs for another program to let go; then error 32, and holder names a
    // process that holds the lock, when known.
    virtual int32_t LockIndex(bool exclusive, int waitMs, int* holder = nullptr) = 0;
    virtual void UnlockIndex() = 0;
};

struct OpenResult {
    std::unique_ptr<File> file;
    int32_t error = 0;     // 0, or 183 when the file existed before (OPEN_ALWAYS, CREATE_ALWAYS)
    bool existed = false;  // the file existed before this open
    int holder = 0;        // with error 32: a process that holds the file, when known
    int sysErrno = 0;      // the system's own error number behind error, when there is one
};

// What a file was when it was read: which file, its size and times (a write
// moves the change time on, even one that keeps the size and the
// modification time), and what a copy of it must keep.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    unsigned mode = 0; // permission bits, set-id and sticky bits included
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t links = 0;
    // Whether the same file has not been written since (its times, size and
    // identity unchanged).
    bool SameAs(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
};

enum class PathKind { None, Regular, Folder, Link, Other };

// What a path names itself (a symbolic link is not followed).
struct PathInfo {
    PathKind kind = PathKind::None;
    FileId id;
    int64_t size = 0;
    bool mine = true;  // it belongs to the user this program runs as
    bool rootOwned = false; // it belongs to root
    unsigned mode = 0; // permission bits
    bool exists() const { return kind != PathKind::None; }
};

enum class DriveType { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

class FileLayer {
public:
    virtual ~FileLayer() = default;
    // Opens a regular file. access: GENERIC_READ and/or GENERIC_WRITE; share:
    // FILE_SHARE_READ and/or FILE_SHARE_WRITE, enforced against every other
    // open of the file through this layer (any process); disposition:
    // CREATE_NEW ... TRUNCATE_EXISTING. A symbolic link is never followed and
    // anything but a regular file is refused (error 5) without waiting on it.
    // A file created here gets createMode (less the umask).
    virtual OpenResult Open(const std::string& path, uint32_t access, uint32_t share, int32_t disposition,
                            unsigned createMode = 0600) = 0;
    // A new empty file in folder, opened read and write, named prefix and the
    // file's own inode number in hexadecimal: a mark that tells it from any
    // file a user made (see IsTempName).
    // Opens a regular file of a source tree for reading, without the sharing
    // locks of Open (a tree may hold thousands of files) and never through a
    // symbolic link (anything but a regular file: error 5); stamp receives
    // what the file was when it was opened.
    virtual Result<std::unique_ptr<File>> OpenTreeFile(const std::string& path, FileStamp& stamp) = 0;
    virtual Result<std::unique_ptr<File>> CreateTemp(const std::string& folder, const std::string& prefix,
                                                     std::string* path) = 0;
    // Makes the file path whole or not at all: a new file, unnamed in path's
    // folder where the system allows it, is given createMode (less the
    // umask), filled by fill, flushed, and only then named path; the folder is
    // flushed last. Error 80 when path exists; nothing is left behind on any
    // failure, and a crash leaves no file at path or the whole one.
    virtual int32_t CreateWhole(const std::string& path, unsigned createMode,
                                const std::function<int32_t(File&)>& fill) = 0;
    virtual int32_t Remove(const std::string& path) = 0;
    // Makes one folder with mode (less the umask); error 80 when the name is taken.
    virtual int32_t MakeFolder(const std::string& path, unsigned mode) = 0;
    // Atomic replacement of to.
    virtual int32_t Rename(const std::string& from, const std::string& to) = 0;
    // Brings the folder's entries (new, renamed, removed names) to the disk.
    virtual int32_t SyncFolder(const std::string& folder) = 0;
    virtual PathInfo Inspect(const std::string& path) = 0;
    // The path with every symbolic link in it resolved.
    virtual Result<std::string> Resolve(const std::string& path) = 0;
    // What a symbolic link holds, as written (possibly relative to its folder).
    virtual Result<std::string> ReadLink(const std::string& path) = 0;
    virtual Result<std::vector<std::string>> List(const std::string& folder) = 0;
    // The kind of medium that holds path (or its nearest existing parent folder).
    virtual DriveType DriveTypeOf(const std::string& path) = 0;
    // A short name of a running process, empty when unknown.
    virtual std::string ProcessName(int pid) = 0;
    // Whether a process is stopped (by a signal or a debugger): what it holds
    // will not be let go until it is continued.
    virtual bool ProcessStopped(int pid) = 0;
};

// The layer over the operating system.
FileLayer& RealFiles();

// A short text for an error number of this layer.
std::string ErrorText(int32_t code);
// The kind of an error number of this layer.
ErrorKind KindOf(int32_t code);
// The reason for a failure as a sentence: the layer's own text when it says
// the cause, else the system's own words for sysErrno (a folder where a file
// was wanted is "Is a directory.", not "Access is denied.").
std::string ReasonText(int32_t code, int sysErrno);
// The error number for an errno value.
int32_t FromErrno(int err);
// Whether name (a name in a folder, no '/') is one CreateTemp gave with this
// prefix to the file whose inode number is inode.
bool IsTempName(const std::string& name, const std::string& prefix, uint64_t inode);
// What path names, a symbolic link followed (nothing for a link that points nowhere).
PathInfo InspectFollowed(FileLayer& files, const std::string& path);
// The id of the running process, to tell "held by this program" from another.
int ThisProcessId();
// The folder part of a path ("." for a bare name, "/" for the root).
std::string FolderOf(const std::string& path);

}  // namespace tbfile
