// Wide entry point: the arguments arrive in UTF-16, whatever the ANSI code page.
#include <windows.h>

#include <io.h>

#include <atomic>
#include <cstdio>

#include "qnlconv.h"
#include "wide_text.h"
#include "win32_path.h"

std::string qnl::cli::AbsoluteDirectory(const std::string& directory) {
  std::wstring full = qnl::win32::LongFullPath(qnl::WideFromUtf8(directory));
  // C:\ keeps its backslash; a folder needs none.
  if (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return qnl::Utf8FromWide(full);
}

// A console gets UTF-16 through WriteConsoleW, whatever its code page, so that
// umlauts show in cmd.exe; a file or pipe gets the UTF-8 bytes.
void qnl::cli::Write(Stream stream, const std::string& text) {
  HANDLE out = ::GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
    const std::wstring wide = WideFromUtf8(text);
    DWORD written = 0;
    ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::FILE* to = stream == Stream::kOutput ? stdout : stderr;
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

qnl::cli::PathKind qnl::cli::KindOfPath(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(win32::ApiPath(WideFromUtf8(path)).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNone;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::kFolder : PathKind::kFile;
}

namespace {

std::atomic<bool> interrupted{false};

// Runs on a thread of its own; the run looks at the flag between writes.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  interrupted = true;
  return TRUE;
}

// Started from Explorer, by a shortcut or by start: the console is this
// process's alone. A console that Wine lends from a terminal has no
// window.
bool InOwnConsole() {
  DWORD processes[2];
  return ::GetConsoleProcessList(processes, 2) == 1 && ::GetConsoleWindow() != nullptr;
}

// A person sees this console and can answer it: its window is shown on the
// desktop the user looks at, and the input is the console's. A scheduled
// task's or a service's console is hidden or on a window station nobody sees.
bool PersonAtConsole() {
  const HWND console = ::GetConsoleWindow();
  if (console == nullptr || !::IsWindowVisible(console)) return false;
  USEROBJECTFLAGS flags{};
  const HWINSTA station = ::GetProcessWindowStation();
  if (station != nullptr &&
      ::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
      !(flags.dwFlags & WSF_VISIBLE))
    return false;
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// Until a key is pressed, or for at most five minutes: nobody may be there after
// all.
void WaitForKey() {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  ::FlushConsoleInputBuffer(in);
  const ULONGLONG until = ::GetTickCount64() + 5 * 60 * 1000;
  for (ULONGLONG now = ::GetTickCount64(); now < until; now = ::GetTickCount64()) {
    if (::WaitForSingleObject(in, static_cast<DWORD>(until - now)) != WAIT_OBJECT_0) return;
    INPUT_RECORD record;
    DWORD read = 0;
    if (!::ReadConsoleInputW(in, &record, 1, &read)) return;
    if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace

void qnl::cli::CatchInterrupt() { ::SetConsoleCtrlHandler(OnControl, TRUE); }

bool qnl::cli::InterruptRequested() { return interrupted; }

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(qnl::Utf8FromWide(argv[i]));
  // A console of its own closes with the program: what it said stays until a
  // key is pressed. A double-click gives no folder, and is no way to choose one.
  const bool own_console = InOwnConsole();
  if (own_console && arguments.empty()) {
    qnl::cli::Write(qnl::cli::Stream::kOutput, qnl::cli::kOwnConsoleText);
    if (PersonAtConsole()) WaitForKey();
    return 4;
  }
  const int code = qnl::cli::Run(arguments, ::_isatty(_fileno(stderr)) != 0);
  if (own_console && PersonAtConsole()) {
    qnl::cli::Write(qnl::cli::Stream::kOutput, qnl::cli::kPressAKeyText);
    WaitForKey();
  }
  return code;
}
