// Wide entry point: the arguments arrive in UTF-16, whatever the ANSI code page.
#include <windows.h>

#include <io.h>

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

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(qnl::Utf8FromWide(argv[i]));
  return qnl::cli::Run(arguments, ::_isatty(_fileno(stderr)) != 0);
}
