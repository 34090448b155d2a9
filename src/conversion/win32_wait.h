// How the Win32 backend waits: its pauses between retries, and the calls that
// may take long (a flush to a slow share). By default it sleeps and calls. A
// window program installs a Waiter on its window's thread for the time of a
// run, so that its window keeps answering meanwhile.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

namespace qnl::win32 {

class Waiter {
 public:
  // Returns after ms milliseconds.
  virtual void Pause(DWORD ms) = 0;
  // Runs call to its end, perhaps on another thread, and gives its result.
  virtual DWORD Await(const std::function<DWORD()>& call) = 0;

 protected:
  ~Waiter() = default;
};

namespace detail {
inline thread_local Waiter* installed_waiter = nullptr;
}

// Installs waiter for the calling thread while it lives.
class ScopedWaiter {
 public:
  explicit ScopedWaiter(Waiter& waiter)
      : previous_(std::exchange(detail::installed_waiter, &waiter)) {}
  ~ScopedWaiter() { detail::installed_waiter = previous_; }
  ScopedWaiter(const ScopedWaiter&) = delete;
  ScopedWaiter& operator=(const ScopedWaiter&) = delete;

 private:
  Waiter* previous_;
};

inline void Pause(DWORD ms) {
  if (Waiter* waiter = detail::installed_waiter)
    waiter->Pause(ms);
  else
    ::Sleep(ms);
}

// call returns ERROR_SUCCESS or its error.
template <typename Call>
DWORD Lengthy(Call call) {
  if (Waiter* waiter = detail::installed_waiter) return waiter->Await(call);
  return call();
}

}  // namespace qnl::win32
