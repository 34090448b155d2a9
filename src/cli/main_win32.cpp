// Wide entry point: the arguments arrive in UTF-16, whatever the ANSI code page.
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <string_view>

#include "codepage.h"
#include "qnlconv.h"

int wmain(int argc, wchar_t** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    std::wstring_view argument(argv[i]);
    arguments.push_back(qnl::Utf16ToUtf8(std::u16string(argument.begin(), argument.end())));
  }
  return qnl::cli::Run(arguments, ::_isatty(_fileno(stderr)) != 0);
}
