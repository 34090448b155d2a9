// Wide entry point: the arguments arrive in UTF-16, whatever the ANSI code page.
#include <windows.h>

#include <io.h>

#include <cstdio>

#include "qnlconv.h"
#include "wide_text.h"

namespace qnl::cli {

// GetFullPathNameW rather than std::filesystem, which would triple the size of
// the program for this one call.
std::string FullPath(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  std::wstring full(::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD length =
      ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return "";
  return Utf8FromWide(full.substr(0, length));
}

}  // namespace qnl::cli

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
