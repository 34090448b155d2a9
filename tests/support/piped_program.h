// A program built beside the test binary, run as a process of its own with its
// output read through a pipe (Windows); one still running at the end is ended
// with this object.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "win32_handle.h"

namespace qnl::testing {

class PipedProgram {
 public:
  // arguments as on a command line; directory "" for the test's own.
  PipedProgram(const wchar_t* program, const std::wstring& arguments,
               const std::wstring& directory = L"") {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) return;
    read_ = win32::OwnedHandle(read);
    // Closed once the program has its copy, so that a read ends with the program.
    const win32::OwnedHandle write_end(write);
    SetHandleInformation(read_.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end.get();
    startup.hStdError = write_end.get();
    std::wstring command = L"\"" + BesideTheTests(program) + L"\" " + arguments;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info))
      return;
    process_ = win32::OwnedHandle(info.hProcess);
    win32::OwnedHandle(info.hThread).Close();
  }
  ~PipedProgram() {
    if (!started()) return;
    if (Running()) TerminateProcess(process_.get(), 99);
    WaitForSingleObject(process_.get(), 10000);
  }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  bool started() const { return process_.valid(); }
  bool Running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
  // What it wrote up to the end of the next line, or up to its end.
  std::string Line() { return Read(true); }
  // Waits for its end: its exit code, and the rest of what it wrote.
  std::pair<DWORD, std::string> Finish() {
    std::string rest = Read(false);
    WaitForSingleObject(process_.get(), 60000);
    DWORD code = 99;
    GetExitCodeProcess(process_.get(), &code);
    return {code, rest};
  }
  // Waits for its end, however long it takes.
  void Wait() const { WaitForSingleObject(process_.get(), INFINITE); }

 private:
  static std::wstring BesideTheTests(const wchar_t* name) {
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
  }

  std::string Read(bool one_line) {
    std::string text;
    char c;
    DWORD got = 0;
    while (ReadFile(read_.get(), &c, 1, &got, nullptr) && got == 1) {
      text += c;
      if (one_line && c == '\n') break;
    }
    return text;
  }

  win32::OwnedHandle read_, process_;
};

}  // namespace qnl::testing
