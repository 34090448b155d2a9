// What tells of a run outside the window: the progress on the taskbar button
// (red after a failure), a flash of the button when the window is not in
// front, and the system sound of the outcome's kind. Through System, so that
// the tests see what reaches Windows.
#pragma once

#include <windows.h>
// after windows.h
#include <shobjidl.h>

#include <cstdint>
#include <functional>

#include "run_result.h"

namespace qnl::ui {

class RunSignals {
 public:
  struct System {
    // The taskbar's progress, or nullptr where Windows has none (before
    // Windows 7, or no taskbar is running); the caller owns the reference.
    std::function<ITaskbarList3*()> connect_taskbar;
    std::function<void(const FLASHWINFO&)> flash;
    std::function<void(UINT)> beep;
  };
  static System Windows();

  explicit RunSignals(System system = Windows());
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;
  ~RunSignals();

  // The window whose button shows the run.
  void Attach(HWND window) { window_ = window; }
  // The message Explorer sends when the window's taskbar button exists; only
  // then does the taskbar take progress for it.
  static UINT ButtonCreatedMessage();
  void ButtonCreated();

  void Started();
  void Progress(std::uint64_t done, std::uint64_t total);
  // in_front: the window is the one the user works in.
  void Ended(Outcome outcome, bool in_front);
  // The user took note: a failure's red goes.
  void Noticed();

 private:
  void SetState(TBPFLAG state);

  System system_;
  HWND window_ = nullptr;
  ITaskbarList3* taskbar_ = nullptr;
  bool red_ = false;
};

}  // namespace qnl::ui
