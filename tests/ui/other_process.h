// A program started as a process of its own, and the controls of a window
// found from outside it; for the tests and the benchmarks that drive the
// window the way a user does.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

#include "win32_handle.h"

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
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.c_str(), &startup, &info))
      return;
    process_ = win32::OwnedHandle(info.hProcess);
    win32::OwnedHandle(info.hThread).Close();
    id_ = info.dwProcessId;
  }
  ~StartedProcess() {
    if (started() && WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0)
      TerminateProcess(process_.get(), 99);
  }
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;

  bool started() const { return process_.valid(); }
  HANDLE handle() const { return process_.get(); }
  DWORD id() const { return id_; }

 private:
  win32::OwnedHandle process_;
  DWORD id_ = 0;
};

}  // namespace qnl::ui::testing
