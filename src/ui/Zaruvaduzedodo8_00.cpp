// The program: converts the data file of Quirnel & Tolvanis 3.xx/4.xx in the
// current directory to the record layout of version 8.
#include <windows.h>

#include "Unit1.h"
#include "application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  using namespace qnl::ui;
  try {
    InitialiseApplication();
    TForm1 Form1(ApplyStyle(L"Lavender Classico", ShowErrorBox));
    if (!Form1.CreateForm()) return 1;
    Form1.Show(show_command);
    return RunMessageLoop(Form1);
  } catch (...) {
    return 1;
  }
}
