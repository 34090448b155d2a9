// The style's push buttons: owner-drawn, rounded, in the style's colours. The
// list's rows are drawn by FileList::Draw; the buttons, plain controls of the
// form, here.
#pragma once

#include <windows.h>

#include "palette.h"

namespace qnl::ui {

// Draws one button for WM_DRAWITEM at the window's dpi.
void DrawButton(const DRAWITEMSTRUCT& item, const Palette& look, int dpi);

}  // namespace qnl::ui
