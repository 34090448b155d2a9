#include <windows.h>
#include <shellapi.h>

#include <io.h>

#include "cli_platform.h"
#include "codepage.h"

namespace qnl::cli {

void PrepareProcess() { ::SetConsoleOutputCP(CP_UTF8); }

// The wide command line, since argv holds the names in the ANSI code page.
std::vector<std::string> Arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    std::wstring_view argument(wide[i]);
    arguments.push_back(Utf16ToUtf8(std::u16string(argument.begin(), argument.end())));
  }
  ::LocalFree(wide);
  return arguments;
}

bool StandardErrorIsTerminal() { return ::_isatty(_fileno(stderr)) != 0; }

}  // namespace qnl::cli
