// The colours the window paints with: a visual style's, or the system's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qnl::ui {

// Colours as 0x00BBGGRR, the layout GDI takes.
struct Palette {
  std::uint32_t window;  // form background
  std::uint32_t panel;   // Panel1
  std::uint32_t bevel_light, bevel_dark;
  std::uint32_t text;
  std::uint32_t field, field_text;  // text controls and the file list
  std::uint32_t selection, selection_text;
  std::uint32_t button, button_pressed, button_border, button_text, disabled_text;
  // A style draws its own buttons; the standard look leaves them to the system.
  bool draws_buttons;

  bool operator==(const Palette&) const = default;
};

// A style's text: one "key = RRGGBB" per line, '#' starts a comment. Every key
// must be present exactly once; anything else makes the style unusable.
std::optional<Palette> ParsePalette(std::string_view text);

}  // namespace qnl::ui
