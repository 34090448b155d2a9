// A program built beside the test binary, run as a process of its own with its
// output read through a pipe (Windows); one still running at the end is ended
// with this object.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

namespace qnl::testing {

class PipedProgram {
 public:
  // arguments as on a command line; directory "" for the test's own.
  PipedProgram(const wchar_t* program, const std::wstring& arguments,
               const std::wstring& directory = L"") {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&read_, &write, &inherit, 0)) return;
    SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    std::wstring command = L"\"" + BesideTheTests(program) + L"\" " + arguments;
    started_ =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       directory.empty() ? nullptr : directory.c_str(), &startup, &info_);
    CloseHandle(write);
  }
  ~PipedProgram() {
    if (started_) {
      if (Running()) TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 10000);
      CloseHandle(info_.hThread);
      CloseHandle(info_.hProcess);
    }
    if (read_) CloseHandle(read_);
  }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  bool started() const { return started_; }
  bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
  // What it wrote up to the end of the next line, or up to its end.
  std::string Line() { return Read(true); }
  // Waits for its end: its exit code, and the rest of what it wrote.
  std::pair<DWORD, std::string> Finish() {
    std::string rest = Read(false);
    WaitForSingleObject(info_.hProcess, 60000);
    DWORD code = 99;
    GetExitCodeProcess(info_.hProcess, &code);
    return {code, rest};
  }
  // Waits for its end, however long it takes.
  void Wait() const { WaitForSingleObject(info_.hProcess, INFINITE); }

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
    while (ReadFile(read_, &c, 1, &got, nullptr) && got == 1) {
      text += c;
      if (one_line && c == '\n') break;
    }
    return text;
  }

  HANDLE read_ = nullptr;
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

}  // namespace qnl::testing
