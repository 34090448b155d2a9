// wine_desktop check: exits 1 with a hint when no window can be made, that is
// when Wine has no display; the window tests need one.
// wine_desktop hold: stays on the desktop until the Wine server ends. Wine ends
// its desktop process a moment after the last window program; the next one
// would start it again with that program's streams, which a test runner then
// waits for.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  const bool hold = argc == 2 && std::wcscmp(argv[1], L"hold") == 0;
  if (!hold && !(argc == 2 && std::wcscmp(argv[1], L"check") == 0)) return 2;
  // A top-level window, never shown; a message-only one needs no display.
  HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  nullptr, nullptr);
  if (!window) {
    std::fputs(
        "The window tests need a display, and there is none. Run them on a virtual one:\n"
        "  xvfb-run -a -s \"-screen 0 1280x1024x24\" cmake --workflow --preset windows\n",
        stderr);
    return 1;
  }
  if (hold) {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  }
  return 0;
}
