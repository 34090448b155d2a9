// Wide entry point: the arguments arrive in UTF-16, whatever the ANSI code page.
#include <windows.h>

#include <io.h>

#include <cstdio>

#include "qnlconv.h"
#include "wide_text.h"

// GetFullPathNameW keeps a share's name; the C++ library's paths take
// \\server\share for a folder on the current drive.
std::string qnl::cli::AbsoluteDirectory(const std::string& directory) {
  const std::wstring path = qnl::WideFromUtf8(directory.empty() ? "." : directory);
  std::wstring full(::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD length =
      ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return directory;
  full.resize(length);
  // C:\ keeps its backslash; a folder needs none.
  if (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return qnl::Utf8FromWide(full);
}

int wmain(int argc, wchar_t** argv) {
  // The console keeps its code page after we are gone; it gets its own back.
  const UINT previous_code_page = ::GetConsoleOutputCP();
  ::SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(qnl::Utf8FromWide(argv[i]));
  const int code = qnl::cli::Run(arguments, ::_isatty(_fileno(stderr)) != 0);
  std::fflush(nullptr);
  if (previous_code_page != 0) ::SetConsoleOutputCP(previous_code_page);
  return code;
}
