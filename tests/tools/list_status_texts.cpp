// Prints every status text the program can show, one per line as
// name TAB longest form TAB the form the guide quotes, in UTF-8: the run's
// texts and the window's own. Read by tests/docs/guide_lists_status_texts.cmake.
#include <cstdio>
#include <string>

#include "all_status_texts.h"
#include "ui_texts.h"

namespace {

// The window's texts are wide literals of the Basic Multilingual Plane.
std::string Utf8(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) {
    const auto c = static_cast<unsigned>(*text);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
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
