/*
 * Waits in a loop that wakes for a message, a signalled handle or the time limit; Pause uses it
 * without a handle, Await with the handle of a thread running the call.
 */
#include "pumping_waiter.h"

#include "win32_handle.h"

namespace qnl::ui {

void PumpingWaiter::PumpUntil(HANDLE handle, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction survives the tick count's wrap: start 0xFFFFFFF0 and now 0x10 give 32
    // ms.
    const DWORD passed = GetTickCount() - start;
    if (passed >= ms && ms != INFINITE) return;
    const DWORD left = ms == INFINITE ? INFINITE : ms - passed;
    const DWORD woke = MsgWaitForMultipleObjectsEx(handle ? 1 : 0, handle ? &handle : nullptr, left,
                                                   QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (handle && woke == WAIT_OBJECT_0) return;
    if (woke == WAIT_FAILED) {
      if (handle) WaitForSingleObject(handle, ms);
      return;
    }
    // Input is reported one past the handles: index 1 with a handle, 0 without.
    if (woke == (handle ? WAIT_OBJECT_0 + 1 : WAIT_OBJECT_0)) pump_();
  }
}

void PumpingWaiter::Pause(DWORD ms) { PumpUntil(nullptr, ms); }

DWORD PumpingWaiter::Await(const std::function<DWORD()>& call) {
  struct Work {
    const std::function<DWORD()>& call;
    DWORD result;
  } work{call, ERROR_SUCCESS};
  const qnl::win32::OwnedHandle thread(CreateThread(
      nullptr, 0,
      [](void* param) CALLBACK -> DWORD {
        auto* w = static_cast<Work*>(param);
        w->result = w->call();
        return 0;
      },
      &work, 0, nullptr));
  if (!thread.valid()) return call();
  // No time limit here, because the thread writes into work on this stack frame.
  PumpUntil(thread.get(), INFINITE);
  return work.result;
}

}  // namespace qnl::ui
