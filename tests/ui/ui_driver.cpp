// ui_driver COMMAND: acts on a running main window from outside, the way a
// user would, for screenshots of its states.
//   toggle          presses Button3
//   select INDEX    clicks the list's entry INDEX
//   convert         presses Button1
//   close           closes the window by its frame, once a run has ended
//   hover           rests the mouse on the status line, for its tooltip
//   wait            returns once the window is shown, within 30 s
//   frame FILE      writes to FILE (UTF-8) where the client area lies on the
//                   screen ("X Y WIDTH HEIGHT"), which caption buttons work
//                   ("min max"), and the caption
//   text TEXT       returns once a control of the window reads TEXT, within 2 min
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "other_process.h"

using qnl::ui::testing::FindControl;

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring command = argv[1];
  HWND form = nullptr;
  const int tries = command == L"wait" ? 300 : 100;
  for (int i = 0; i < tries && !(form && IsWindowVisible(form)); ++i, Sleep(100))
    form = FindWindowW(L"TForm1", nullptr);
  if (!form) return 1;
  if (command == L"wait") return IsWindowVisible(form) ? 0 : 1;
  if (command == L"toggle") {
    HWND b = FindControl(form, L"Button", L"Zur\u00fcck");
    if (!b) b = FindControl(form, L"Button", L"Hilfe");
    return b && PostMessageW(b, BM_CLICK, 0, 0) ? 0 : 1;
  }
  if (command == L"convert") {
    HWND b = FindControl(form, L"Button", L"Konvertieren");
    return b && PostMessageW(b, BM_CLICK, 0, 0) ? 0 : 1;
  }
  if (command == L"close") {
    // A window closed during a run closes only after a run that converted:
    // wait (up to a minute) until "Beenden" takes input again.
    HWND quit = FindControl(form, L"Button", L"Beenden");
    for (int i = 0; i < 600 && quit && !IsWindowEnabled(quit); ++i) Sleep(100);
    return PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
  }
  if (command == L"frame" && argc == 3) {
    RECT client{};
    POINT origin{};
    if (!GetClientRect(form, &client) || !ClientToScreen(form, &origin)) return 1;
    const LONG_PTR style = GetWindowLongPtrW(form, GWL_STYLE);
    wchar_t caption[256] = L"";
    GetWindowTextW(form, caption, 256);
    char utf8[1024] = "";
    WideCharToMultiByte(CP_UTF8, 0, caption, -1, utf8, sizeof utf8, nullptr, nullptr);
    FILE* out = _wfopen(argv[2], L"wb");
    if (!out) return 1;
    std::fprintf(out, "%ld %ld %ld %ld\n%s%s\n%s\n", origin.x, origin.y, client.right,
                 client.bottom, style & WS_MINIMIZEBOX ? "min " : "",
                 style & WS_MAXIMIZEBOX ? "max" : "", utf8);
    return std::fclose(out) == 0 ? 0 : 1;
  }
  if (command == L"hover") {
    // The status line: the panel with a caption.
    HWND status = nullptr;
    EnumChildWindows(
        form,
        [](HWND child, LPARAM found) CALLBACK -> BOOL {
          wchar_t name[32] = {};
          GetClassNameW(child, name, 32);
          if (std::wcscmp(name, L"QnlPanel") != 0 || GetWindowTextLengthW(child) == 0) return TRUE;
          *reinterpret_cast<HWND*>(found) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&status));
    RECT r{};
    if (!status || !GetWindowRect(status, &r)) return 1;
    SetCursorPos(r.left + 20, (r.top + r.bottom) / 2);
    Sleep(50);
    return SetCursorPos(r.left + 24, (r.top + r.bottom) / 2) ? 0 : 1;
  }
  if (command == L"text" && argc == 3) {
    for (int i = 0; i < 1200; ++i, Sleep(100))
      if (FindControl(form, nullptr, argv[2])) return 0;
    return 1;
  }
  if (command == L"select" && argc == 3) {
    HWND list = FindControl(form, L"ListBox", nullptr);
    if (!list) return 1;
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const LPARAM at = MAKELPARAM(40, std::wcstol(argv[2], nullptr, 10) * height + height / 2);
    return PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at) &&
                   PostMessageW(list, WM_LBUTTONUP, 0, at)
               ? 0
               : 1;
  }
  return 2;
}
