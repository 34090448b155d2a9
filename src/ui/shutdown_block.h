// While it lives, Windows (Vista and later) names the reason why the window
// refuses to end the session in the list it shows at logoff and shutdown.
// The window must also answer WM_QUERYENDSESSION with FALSE meanwhile.
#pragma once

#include <windows.h>

namespace qnl::ui {

class ShutdownBlock {
 public:
  ShutdownBlock(HWND window, const wchar_t* reason);
  ~ShutdownBlock();
  ShutdownBlock(const ShutdownBlock&) = delete;
  ShutdownBlock& operator=(const ShutdownBlock&) = delete;

 private:
  HWND window_;
  bool created_ = false;
};

}  // namespace qnl::ui
