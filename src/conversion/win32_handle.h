// Handles of the Win32 API that close themselves, one type per closer. For
// Win32 code only (the backend, the window program, the Windows tests).
#pragma once

#include <windows.h>

#include <utility>

namespace qnl::win32 {

// Owns one handle; Closer closes it and says whether the system agreed.
// Both null and INVALID_HANDLE_VALUE mean "nothing held", since the API uses
// either for a failed open depending on the call.
template <typename Closer>
class Owned {
 public:
  Owned() = default;
  explicit Owned(HANDLE handle) : handle_(handle) {}
  ~Owned() { Close(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : handle_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.release();
    }
    return *this;
  }

  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Gives the handle up without closing it.
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes now; false when the system reported a failure or nothing was open.
  bool Close() {
    if (!valid()) return false;
    return Closer{}(release());
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

struct CloseKernelObject {
  bool operator()(HANDLE h) const { return ::CloseHandle(h) != 0; }
};
struct CloseSearch {
  bool operator()(HANDLE h) const { return ::FindClose(h) != 0; }
};
struct CloseChangeNotification {
  bool operator()(HANDLE h) const { return ::FindCloseChangeNotification(h) != 0; }
};

// Files, processes, threads, pipes, events: whatever CloseHandle closes.
using OwnedHandle = Owned<CloseKernelObject>;
// A search of FindFirstFileW/FindFirstFileExW.
using OwnedSearch = Owned<CloseSearch>;
// A folder watch of FindFirstChangeNotificationW.
using OwnedChangeNotification = Owned<CloseChangeNotification>;

}  // namespace qnl::win32
