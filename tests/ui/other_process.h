// A program started as a process of its own, and the controls of a window
// found from outside it; for the tests and the benchmarks that drive the
// window the way a user does.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

namespace qnl::ui::testing {

// The first child of window with that class and text; nullptr matches any.
inline HWND FindControl(HWND window, const wchar_t* class_name, const wchar_t* text) {
  struct Search {
    const wchar_t* class_name;
    const wchar_t* text;
    HWND found = nullptr;
  } search{class_name, text};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t buffer[256] = {};
        GetClassNameW(child, buffer, 256);
        if (s->class_name && _wcsicmp(buffer, s->class_name) != 0) return TRUE;
        GetWindowTextW(child, buffer, 256);
        if (s->text && std::wcscmp(buffer, s->text) != 0) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Starts a program in a directory; a process still running (left waiting on
// an error box, say) is ended with this object.
class StartedProcess {
 public:
  StartedProcess(const std::wstring& program, const std::wstring& directory) {
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              directory.c_str(), &startup, &info_);
  }
  ~StartedProcess() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0)
      TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;

  bool started() const { return started_; }
  HANDLE handle() const { return info_.hProcess; }
  DWORD id() const { return info_.dwProcessId; }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

}  // namespace qnl::ui::testing
