// How a file call fails, and what a call that yields something gives back.
#pragma once

#include <cassert>
#include <concepts>
#include <optional>
#include <string>
#include <utility>

namespace qnl {

// The call that failed.
enum class FileOp : unsigned char {
  kNone,
  kOpen,
  kCreate,
  kSize,
  kRead,
  kWrite,
  kSync,
  kClose,
  kErase,
  kRename,
  kSyncDirectory,
  kFreeSpace,
  kLock,
};

// A failure and its cause: the call and the operating system's error code (errno
// on POSIX, GetLastError() on Windows; 0 where the system reported none, as for a
// file shorter than expected). A default FileError means success, so a call that
// returns one is written `if (FileError e = ...)`, or `if (...)` where only
// whether it failed counts.
struct [[nodiscard]] FileError {
  FileOp op = FileOp::kNone;
  int code = 0;
  // How long the call waited for the error to pass before giving up: another
  // program held the file, or a file server did not answer.
  unsigned waited_ms = 0;
  explicit operator bool() const { return op != FileOp::kNone; }
};

// Marks a failure that is deliberately not acted on, such as a clean-up on the
// way back from a failure that has already decided the outcome.
inline void IgnoreFailure(const FileError& /*unused*/) {}

// What a run tells its user about a failure.
// kNotPlainFile: a link, a folder or a file with more than one name where a
// plain file of the run's own was wanted (file_system.h).
enum class FileErrorKind {
  kNone,
  kNotFound,
  kAccessDenied,
  kInUse,
  kDiskFull,
  kNotPlainFile,
  kOther
};

// Reads the platform's error code; defined by each backend.
FileErrorKind KindOf(const FileError& error);

// A failure beside the file it concerned: its name without the folder, as the
// folder's listing shows it ("quirnel.neu"), or "" for the folder itself.
struct FileFailure {
  FileError error;
  std::string file;
  explicit operator bool() const { return static_cast<bool>(error); }
};

// The call in words, as the support log and qnlconv name it ("Umbenennen").
const char* Name(FileOp op);
// A failure as a person reads it: the call, the file, the system's code, the
// wait and the system's own message ("Umbenennen quirnel.qnl, Systemcode 32,
// 2,0 s gewartet: …").
std::string Describe(const FileFailure& failure);
inline std::string Describe(const FileError& error) { return Describe(FileFailure{error, ""}); }

// The value a call yields, or the failure that kept it back; true on success.
template <typename T>
class [[nodiscard]] FileResult {
 public:
  // Anything that converts to T, such as a handle of a derived class.
  template <std::convertible_to<T> U>
  FileResult(U value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  FileResult(FileError error) : error_(error) {      // NOLINT(google-explicit-constructor)
    assert(error);
  }

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // The failure; a default FileError on success.
  const FileError& error() const { return error_; }

 private:
  std::optional<T> value_;
  FileError error_;
};

}  // namespace qnl
