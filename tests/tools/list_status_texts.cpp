// Prints every status text the program can show, one per line as
// name TAB longest form TAB the form the guide quotes, in UTF-8: the run's
// texts and the window's own. Read by tests/docs/guide_lists_status_texts.cmake.
#include <cstdio>
#include <string>

#include "all_status_texts.h"
#include "codepage.h"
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
  for (const auto& [name, text, quoted] : qnl::status::AllStatusTexts()) Print(name, text, quoted);
  for (const auto& [name, text] : qnl::ui::text::kStatusTexts) Print(name, Utf8(text), "");
  return 0;
}
