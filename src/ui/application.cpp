#include "application.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <objbase.h>

#include "Unit1.h"

namespace qnl::ui {

void InitialiseApplication() {
  // The tooltip of the status line is one of the bar classes.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

void ShowErrorBox(const std::wstring& text) {
  MessageBoxW(nullptr, text.c_str(), L"Zaruvaduzedodo8_00", MB_OK | MB_ICONERROR);
}

int RunMessageLoop(TForm1& form) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (form.TranslateKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace qnl::ui
