#pragma once
#include <cstdint>
#include <string>

#include "platform/file/FileConstants.h"

// The file layer: the one place that calls POSIX file functions. It opens files
// with access rights, sharing mode and creation disposition, reads and writes at
// explicit offsets, and reports failures as the error numbers of FileConstants.h.
// Each function records its error number (0 on success) for LastError().
namespace tbfile {

using Handle = int;
inline constexpr Handle kInvalidHandle = -1;

// The error number recorded by the latest call of this layer.
int32_t LastError();
void SetLastError(int32_t code);
// A short text for an error number of this layer.
std::string ErrorText(int32_t code);
// The error number for an errno value.
int32_t FromErrno(int err);

struct OpenResult {
    Handle handle = kInvalidHandle;
    int32_t error = 0;     // 0, or 183 when the file existed before (OPEN_ALWAYS, CREATE_ALWAYS)
    bool existed = false;  // the file existed before this open
};

// Opens path. access: GENERIC_READ and/or GENERIC_WRITE; share: FILE_SHARE_READ
// and/or FILE_SHARE_WRITE, enforced against every other open of the file made
// through this layer (any process); disposition: CREATE_NEW ... TRUNCATE_EXISTING.
// A file created here gets createMode (less the umask).
OpenResult Open(const char* path, uint32_t access, uint32_t share, int32_t disposition,
                unsigned createMode = 0600);
// Takes the sharing locks of an open with access and share on an already open
// handle (for a file that was made by MakeTempFile). false: error 32.
bool TakeShareLocks(Handle h, uint32_t access, uint32_t share);
void Close(Handle h);

// Whole-buffer I/O at an offset. Results: bytes transferred (may be short), or -1.
int64_t ReadAt(Handle h, void* buffer, int64_t count, int64_t offset);
int64_t WriteAt(Handle h, const void* data, int64_t count, int64_t offset);
int64_t Size(Handle h);  // -1 on failure
bool Truncate(Handle h, int64_t length);
bool Flush(Handle h);
unsigned Mode(Handle h);  // permission bits, 0600 when unknown
bool SetMode(Handle h, unsigned mode);

// A new empty file "<prefix>XXXXXX" in folder, opened read and write.
Handle MakeTempFile(const std::string& folder, const char* prefix, std::string* path);
bool CopyFile(const char* from, const char* to);
bool DeleteFile(const char* path);
bool RenameFile(const char* from, const char* to);  // atomic replacement of to
bool FlushFolder(const std::string& folder);

// What a path names.
struct PathInfo {
    bool exists = false;
    bool isDirectory = false;
};
PathInfo Inspect(const char* path);

enum class DriveType { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };
// The kind of medium that holds path (or its nearest existing parent folder).
DriveType DriveTypeOf(const char* path);

}  // namespace tbfile
