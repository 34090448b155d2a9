// The operating instructions shown in Memo1 at start.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qnl::ui {

// The 22 lines as they appear, trailing spaces included.
extern const std::array<std::wstring_view, 22> kHelpLines;

// The lines joined by CR LF, as a multi-line edit control holds them.
std::wstring HelpText();

}  // namespace qnl::ui
