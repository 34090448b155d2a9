// The program's start around its main window, which tests share with the
// entry.
#pragma once

#include <string>

namespace qnl::ui {

class TForm1;

// Common controls and COM for the shell icons.
void InitialiseApplication();

void ShowErrorBox(const std::wstring& text);

// Runs until the main window has been closed; gives the exit code.
int RunMessageLoop(TForm1& form);

}  // namespace qnl::ui
