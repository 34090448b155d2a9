// The Win32 backend's waits on the window's thread (win32_wait.h): the pauses
// between retries and a long flush go on while pump handles what comes for
// the window, so that Windows never greys it as "Keine Rückmeldung".
#pragma once

#include <functional>

#include "win32_wait.h"

namespace qnl::ui {

class PumpingWaiter final : public qnl::win32::Waiter {
 public:
  // pump handles the messages waiting in the thread's queue.
  explicit PumpingWaiter(std::function<void()> pump) : pump_(std::move(pump)) {}

  void Pause(DWORD ms) override;
  // Runs call on a thread of its own (on this one where none can be made).
  DWORD Await(const std::function<DWORD()>& call) override;

 private:
  // Pumps until handle is signalled or ms have passed.
  void PumpUntil(HANDLE handle, DWORD ms);

  std::function<void()> pump_;
};

}  // namespace qnl::ui
