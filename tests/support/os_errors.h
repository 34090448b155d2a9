// The operating system's error codes as each backend gets them, so that a
// test can fail a call the way the system would.
#pragma once

#ifdef _WIN32
#include <windef.h>
#include <winerror.h>
#else
#include <cerrno>
#endif

namespace qnl::testing {

#ifdef _WIN32
inline constexpr int kDenied = ERROR_ACCESS_DENIED;
inline constexpr int kWriteProtected = ERROR_WRITE_PROTECT;
inline constexpr int kInUse = ERROR_SHARING_VIOLATION;
inline constexpr int kLocked = ERROR_LOCK_VIOLATION;
inline constexpr int kNotFound = ERROR_FILE_NOT_FOUND;
inline constexpr int kExists = ERROR_FILE_EXISTS;
inline constexpr int kDiskFull = ERROR_DISK_FULL;
inline constexpr int kFullForFile = ERROR_HANDLE_DISK_FULL;
inline constexpr int kPlain = ERROR_GEN_FAILURE;
#else
inline constexpr int kDenied = EACCES;
inline constexpr int kWriteProtected = EROFS;
inline constexpr int kInUse = EBUSY;
inline constexpr int kLocked = ETXTBSY;
inline constexpr int kNotFound = ENOENT;
inline constexpr int kExists = EEXIST;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kFullForFile = EFBIG;
// A plain input/output error.
inline constexpr int kPlain = EIO;
#endif

}  // namespace qnl::testing
