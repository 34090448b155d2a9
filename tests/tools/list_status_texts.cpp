// Prints every status text the program can show, one per line as
// name TAB longest form TAB the form the guide quotes, in UTF-8: the run's
// texts and the window's own; then, named "window:…", the window's other
// texts the user sees (caption, buttons, error box). Read by
// tests/docs/guide_lists_status_texts.cmake.
#include <cstdio>
#include <string>

#include "all_status_texts.h"
#include "codepage.h"
#include "run_log.h"
#include "ui_texts.h"

namespace {

// The window's texts are wide literals of the Basic Multilingual Plane, one
// UTF-16 unit a character on every platform.
std::string Utf8(const wchar_t* text) {
  std::u16string units;
  for (; *text; ++text) units += static_cast<char16_t>(*text);
  return qnl::Utf16ToUtf8(units);
}

void Print(const std::string& name, const std::string& text, const std::string& quoted) {
  const std::string line = name + "\t" + text + "\t" + (quoted.empty() ? text : quoted) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int main() {
  namespace text = qnl::ui::text;
  for (const auto& listed : qnl::status::AllStatusTexts())
    Print(listed.name, listed.text, listed.quoted);
  for (const auto& [name, status] : text::kStatusTexts) Print(name, Utf8(status), "");
  Print("window:kCaption", Utf8(text::kCaption), "");
  Print("window:kConvert", Utf8(text::kConvert), "");
  Print("window:kQuit", Utf8(text::kQuit), "");
  Print("window:kHelp", Utf8(text::kHelp), "");
  Print("window:kBack", Utf8(text::kBack), "");
  // The box names the style the program asks for (Zaruvaduzedodo8_00.cpp).
  std::string style = Utf8(text::kStyleNotFound);
  Print("window:kStyleNotFound", style, style.replace(style.find("%s"), 2, "Lavender Classico"));
  // Boxes at the start with the system's words, or the error's, after the colon.
  Print("window:kWindowNotCreated", Utf8(text::kWindowNotCreated),
        Utf8(text::kWindowNotCreated) + "…");
  Print("window:kProgramStopped", Utf8(text::kProgramStopped), Utf8(text::kProgramStopped) + "…");
  // The status line's tooltip, with the guide's example folder.
  Print("window:kFolderTip", Utf8(text::kFolderTip), Utf8(text::kFolderTip) + "C:\\Quirnel");
  // Where the log went when the data folder took none, in the tooltip and on
  // qnlconv's stderr, with the guide's example folder.
  const std::string fallback_log =
      "C:\\Users\\anna\\AppData\\Local\\Quirnel-Konverter\\quirnel-konverter.log";
  Print("log:kLogElsewhere", qnl::kLogElsewhere, qnl::kLogElsewhere + fallback_log);
  Print("log:kLogRefusedToo", qnl::kLogRefusedToo, qnl::kLogRefusedToo + fallback_log);
  Print("log:kLogNowhere", qnl::kLogNowhere, "");
  // What screen readers call the file list.
  Print("window:kFileListName", Utf8(text::kFileListName), "");
  // What Windows shows for the window while a logoff waits for a run.
  Print("window:kRunningReason", Utf8(text::kRunningReason), "");
  return 0;
}
