// window_run PROGRAM DIR: starts the window program in DIR, which holds
// quirnel.qnl, and converts it the way a user does: "Zurück" for the list, a
// click on the file's entry, "Konvertieren"; then closes the window.
// Prints "run_s process_s": from the press on "Konvertieren" until the status
// line reads "Datei wurde konvertiert", and the whole process from its start
// to its end.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

#include "other_process.h"

namespace {

using qnl::ui::testing::FindControl;
using qnl::ui::testing::StartedProcess;
using Clock = std::chrono::steady_clock;

struct ProcessForm {
  DWORD process;
  HWND form = nullptr;
};

HWND FormOf(DWORD process) {
  ProcessForm search{process};
  EnumWindows(
      [](HWND window, LPARAM param) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<ProcessForm*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (owner != s->process || std::wcscmp(name, L"TForm1") != 0) return TRUE;
        s->form = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.form;
}

// Polls find every 10 ms for up to timeout_ms.
template <typename Find>
HWND WaitFor(Find find, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10, Sleep(10))
    if (HWND found = find()) return found;
  return nullptr;
}

bool HasText(HWND window, const wchar_t* text) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return std::wcscmp(buffer, text) == 0;
}

int Fail(const char* what) {
  std::fprintf(stderr, "window_run: %s\n", what);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("Aufruf: window_run PROGRAMM VERZEICHNIS\n", stderr);
    return 2;
  }
  const auto started = Clock::now();
  const StartedProcess process(argv[1], argv[2]);
  if (!process.started()) return Fail("the program did not start");

  const HWND form = WaitFor([&] { return FormOf(process.id()); }, 30000);
  if (!form) return Fail("no window");
  const HWND back = WaitFor([&] { return FindControl(form, L"Button", L"Zur\u00fcck"); }, 30000);
  if (!back) return Fail("no button Zur\u00fcck");
  PostMessageW(back, BM_CLICK, 0, 0);
  const HWND list = FindControl(form, L"ListBox", L"");
  if (!list || !WaitFor([&] { return IsWindowVisible(list) ? list : nullptr; }, 30000))
    return Fail("no list");
  const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const LPARAM at = MAKELPARAM(40, height / 2);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  // The status line shows the selected name.
  const HWND status = WaitFor([&] { return FindControl(form, nullptr, L"quirnel.qnl"); }, 30000);
  if (!status) return Fail("quirnel.qnl not selected");
  const HWND convert = FindControl(form, L"Button", L"Konvertieren");
  if (!convert || !WaitFor([&] { return IsWindowEnabled(convert) ? convert : nullptr; }, 30000))
    return Fail("Konvertieren not enabled");

  const auto pressed = Clock::now();
  PostMessageW(convert, BM_CLICK, 0, 0);
  if (!WaitFor([&] { return HasText(status, L"Datei wurde konvertiert") ? status : nullptr; },
               600000))
    return Fail("the run did not end");
  const auto converted = Clock::now();

  PostMessageW(form, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.handle(), 30000) != WAIT_OBJECT_0)
    return Fail("the program did not end");
  const auto ended = Clock::now();
  using Seconds = std::chrono::duration<double>;
  std::printf("%.4f %.4f\n", Seconds(converted - pressed).count(),
              Seconds(ended - started).count());
  return 0;
}
