/*
 * Turns the stages of a run into taskbar progress, a flash and a sound. red_ remembers a failure
 * independently of the taskbar connection, so that ButtonCreated can show it again on a new
 * button. Started or Noticed clears it. Without a connection the progress calls do nothing, while
 * flash and sound still work.
 */
#include "run_signals.h"

#include <utility>

namespace qnl::ui {
namespace {

UINT SoundOf(Outcome outcome) {
  if (outcome == Outcome::kConverted) return MB_ICONASTERISK;
  if (outcome == Outcome::kNothingChanged) return MB_ICONEXCLAMATION;
  return MB_ICONHAND;
}

}  // namespace

RunSignals::System RunSignals::Windows() {
  return {[]() -> ITaskbarList3* {
            ITaskbarList3* taskbar = nullptr;
            if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_ITaskbarList3, reinterpret_cast<void**>(&taskbar))))
              return nullptr;
            // HrInit has to succeed before the interface's other methods are used; on failure the
            // reference is given back here, as the caller gets none.
            if (FAILED(taskbar->HrInit())) {
              taskbar->Release();
              return nullptr;
            }
            return taskbar;
          },
          [](const FLASHWINFO& info) {
            // FlashWindowEx takes a pointer to non-const, hence the copy.
            FLASHWINFO copy = info;
            FlashWindowEx(&copy);
          },
          [](UINT sound) { MessageBeep(sound); }};
}

RunSignals::RunSignals(System system) : system_(std::move(system)) {}

RunSignals::~RunSignals() {
  if (taskbar_) taskbar_->Release();
}

UINT RunSignals::ButtonCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

// Explorer sends the message again when it restarts; the connection is made anew.
void RunSignals::ButtonCreated() {
  if (taskbar_) std::exchange(taskbar_, nullptr)->Release();
  taskbar_ = system_.connect_taskbar();
  if (red_) SetState(TBPF_ERROR);
}

void RunSignals::SetState(TBPFLAG state) {
  if (taskbar_) taskbar_->SetProgressState(window_, state);
}

void RunSignals::Started() {
  red_ = false;
  SetState(TBPF_NOPROGRESS);
}

void RunSignals::Progress(std::uint64_t done, std::uint64_t total) {
  // A total of 0 gives no fraction to show.
  if (!taskbar_ || total == 0) return;
  // Setting a value shows the normal, green bar.
  taskbar_->SetProgressValue(window_, done, total);
}

void RunSignals::Ended(Outcome outcome, bool in_front) {
  red_ = Failed(outcome);
  if (red_ && taskbar_) {
    // 1 of 1 fills the bar, so the red is visible even if the run failed before any progress.
    taskbar_->SetProgressValue(window_, 1, 1);
    SetState(TBPF_ERROR);
  } else {
    SetState(TBPF_NOPROGRESS);
  }
  if (!in_front) {
    // Until the user brings the window to the front.
    FLASHWINFO info{sizeof info, window_, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    system_.flash(info);
  }
  system_.beep(SoundOf(outcome));
}

void RunSignals::Noticed() {
  // Without a red state nothing is touched, so a running bar stays.
  if (!std::exchange(red_, false)) return;
  SetState(TBPF_NOPROGRESS);
}

}  // namespace qnl::ui
