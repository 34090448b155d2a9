// The program's look: its visual style from the module's resources, or the
// system's colours.
#pragma once

#include <functional>
#include <string>

#include "palette.h"

namespace qnl::ui {

// The named visual style from the module's resources, or the system's colours
// after report has been told that the style cannot be found.
Palette ApplyStyle(const std::wstring& name,
                   const std::function<void(const std::wstring&)>& report);
// The system colours the window shows without a style.
Palette StandardPalette();
// Whether the user chose a high-contrast scheme.
bool HighContrastOn();
// The program's look: the system's colours, read now, under a high-contrast
// scheme, which a style would override, and where the style is missing
// (style then being the standard look); the style's otherwise.
Palette ProgramLook(bool high_contrast, const Palette& style);
std::wstring StyleNotFoundText(const std::wstring& name);

}  // namespace qnl::ui
