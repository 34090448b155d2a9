// The program: converts the data file of Quirnel & Tolvanis 3.xx/4.xx in the
// current directory to the record layout of version 8.
#include <windows.h>

#include <exception>
#include <string>

#include "Unit1.h"
#include "application.h"
#include "look.h"
#include "system_info.h"
#include "ui_texts.h"
#include "wide_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  using namespace qnl::ui;
  try {
    InitialiseApplication();
    TForm1 Form1(ApplyStyle(L"Lavender Classico", ShowErrorBox));
    if (!Form1.CreateForm()) {
      const DWORD error = GetLastError();
      ShowErrorBox(text::kWindowNotCreated +
                   qnl::WideFromUtf8(qnl::SystemErrorMessage(static_cast<int>(error))));
      return 1;
    }
    Form1.Show(show_command);
    return RunMessageLoop(Form1);
  } catch (const std::exception& e) {
    ShowErrorBox(text::kProgramStopped + qnl::WideFromUtf8(e.what()));
    return 1;
  } catch (...) {
    ShowErrorBox(std::wstring(text::kProgramStopped) + L"unbekannter Fehler");
    return 1;
  }
}
