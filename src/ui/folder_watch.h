// The list follows its folder: a change notification on the folder, looked at
// on a timer of the window, so that a burst of changes reads the list once.
#pragma once

#include <windows.h>

#include <string>

#include "win32_handle.h"

namespace qnl::ui {

class FolderWatch {
 public:
  FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch();

  // Watches folder for names that come, go or change their attributes, on a
  // timer of window; false where the system refuses a watch (some shares):
  // the list then follows on activation only.
  bool Start(HWND window, const std::wstring& folder);
  // For WM_TIMER: whether timer is this watch's and the folder changed since
  // the last look. A change stays noticed until asked for.
  bool Changed(WPARAM timer);

 private:
  HWND window_ = nullptr;
  qnl::win32::OwnedChangeNotification change_;
};

}  // namespace qnl::ui
