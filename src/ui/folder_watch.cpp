/*
 * Polls a folder's change notification from a window timer; Start sets up both, and the window's
 * WM_TIMER handler is to ask Changed.
 */
#include "folder_watch.h"

#include "win32_path.h"

namespace qnl::ui {
namespace {

constexpr UINT_PTR kTimer = 1;
constexpr UINT kPeriodMs = 500;

}  // namespace

FolderWatch::~FolderWatch() {
  if (window_ && IsWindow(window_)) KillTimer(window_, kTimer);
}

bool FolderWatch::Start(HWND window, const std::wstring& folder) {
  change_ = qnl::win32::OwnedChangeNotification(FindFirstChangeNotificationW(
      qnl::win32::ApiPath(folder).c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES));
  if (!change_.valid() || !SetTimer(window, kTimer, kPeriodMs, nullptr)) return false;
  // Set last, so that the destructor stops a timer only where one was started.
  window_ = window;
  return true;
}

bool FolderWatch::Changed(WPARAM timer) {
  if (timer != kTimer || !change_.valid() || WaitForSingleObject(change_.get(), 0) != WAIT_OBJECT_0)
    return false;
  // Rearmed before the caller reads the folder, so a change during that reading shows at the next
  // tick.
  FindNextChangeNotification(change_.get());
  return true;
}

}  // namespace qnl::ui
