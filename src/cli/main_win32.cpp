// Wide entry point: the arguments arrive in UTF-16, whatever the ANSI code page.
#include <windows.h>

#include <io.h>

#include <cstdio>

#include "qnlconv.h"
#include "wide_text.h"

int wmain(int argc, wchar_t** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(qnl::Utf8FromWide(argv[i]));
  return qnl::cli::Run(arguments, ::_isatty(_fileno(stderr)) != 0);
}
