/*
 * Parses a style's text into a Palette. ParsePalette takes one line at a time, finds its key in
 * kKeys and stores the colour through that entry's member pointer. The array seen runs parallel to
 * kKeys and exposes repeated and missing keys.
 */
#include "palette.h"

#include <array>
#include <charconv>
#include <string>

namespace qnl::ui {
namespace {

struct Key {
  std::string_view name;
  std::uint32_t Palette::*colour;
};

constexpr std::array<Key, 14> kKeys = {{
    {"window", &Palette::window},
    {"panel", &Palette::panel},
    {"bevel_light", &Palette::bevel_light},
    {"bevel_dark", &Palette::bevel_dark},
    {"text", &Palette::text},
    {"field", &Palette::field},
    {"field_text", &Palette::field_text},
    {"selection", &Palette::selection},
    {"selection_text", &Palette::selection_text},
    {"button", &Palette::button},
    {"button_pressed", &Palette::button_pressed},
    {"button_border", &Palette::button_border},
    {"button_text", &Palette::button_text},
    {"disabled_text", &Palette::disabled_text},
}};

// Once a first character is found a last one exists too, so the length cannot go wrong.
std::string_view Trim(std::string_view s) {
  auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// "RRGGBB" to 0x00BBGGRR.
std::optional<std::uint32_t> ParseColour(std::string_view hex) {
  std::uint32_t rgb = 0;
  if (hex.size() != 6) return std::nullopt;
  auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
  // from_chars stops at the first character that is no hex digit, so the end must be checked as
  // well.
  if (error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
  // Swaps red and blue: 3366CC becomes 0xCC0000 | 0x6600 | 0x33 = 0xCC6633.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}

}  // namespace

std::optional<Palette> ParsePalette(std::string_view text) {
  Palette palette{};
  std::array<bool, kKeys.size()> seen{};
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The comment is cut before trimming; Trim also removes the CR of a CR LF line end.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    auto key = Trim(line.substr(0, equals));
    auto colour = ParseColour(Trim(line.substr(equals + 1)));
    std::size_t k = 0;
    while (k < kKeys.size() && kKeys[k].name != key) ++k;
    // The unknown key is tested first, because seen[k] would then lie past the array.
    if (k == kKeys.size() || seen[k] || !colour) return std::nullopt;
    seen[k] = true;
    palette.*kKeys[k].colour = *colour;
  }
  for (bool s : seen)
    if (!s) return std::nullopt;
  palette.draws_buttons = true;
  return palette;
}

}  // namespace qnl::ui
