#pragma once
#include <cstdint>

// Access rights, sharing modes and creation dispositions, with the values the
// data file format's original platform gives them. They travel unchanged in the
// open flags and the disposition of a data file, so the numbers are fixed.
inline constexpr uint32_t GENERIC_READ = 0x80000000u;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000u;
inline constexpr uint32_t FILE_SHARE_READ = 0x00000001u;
inline constexpr uint32_t FILE_SHARE_WRITE = 0x00000002u;

inline constexpr int32_t CREATE_NEW = 1;
inline constexpr int32_t CREATE_ALWAYS = 2;
inline constexpr int32_t OPEN_EXISTING = 3;
inline constexpr int32_t OPEN_ALWAYS = 4;
inline constexpr int32_t TRUNCATE_EXISTING = 5;

// Error numbers reported by the file layer.
namespace tbfile {
inline constexpr int32_t kErrSuccess = 0;
inline constexpr int32_t kErrFileNotFound = 2;
inline constexpr int32_t kErrPathNotFound = 3;
inline constexpr int32_t kErrTooManyOpenFiles = 4;
inline constexpr int32_t kErrAccessDenied = 5;
inline constexpr int32_t kErrInvalidHandle = 6;
inline constexpr int32_t kErrNotEnoughMemory = 8;
inline constexpr int32_t kErrWriteProtect = 19;
inline constexpr int32_t kErrNotReady = 21;
inline constexpr int32_t kErrGenFailure = 31;
inline constexpr int32_t kErrSharingViolation = 32;
inline constexpr int32_t kErrFileExists = 80;
inline constexpr int32_t kErrInvalidParameter = 87;
inline constexpr int32_t kErrDiskFull = 112;
inline constexpr int32_t kErrNameTooLong = 206;
inline constexpr int32_t kErrFileTooLarge = 223;
inline constexpr int32_t kErrAlreadyExists = 183;
inline constexpr int32_t kErrIoDevice = 1117;
inline constexpr int32_t kErrFileCorrupt = 1392;
}  // namespace tbfile
