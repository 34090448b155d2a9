/*
 * Paints one button in layers chosen by the item's state: panel background, rounded face, caption,
 * focus frame. The DC gets its former brush, pen and font back after use.
 */
#include "push_button.h"

#include <string>

#include "gdi.h"
#include "window.h"

namespace qnl::ui {

void DrawButton(const DRAWITEMSTRUCT& item, const Palette& look, int dpi) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pressed = item.itemState & ODS_SELECTED;
  const bool disabled = item.itemState & ODS_DISABLED;
  const Brush background = MakeBrush(look.panel);
  // The rounded face leaves the corners uncovered, so they need the panel's colour first.
  FillRect(dc, &r, background.get());
  const Brush face = MakeBrush(pressed ? look.button_pressed : look.button);
  const GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, look.button_border));
  auto old_brush = SelectObject(dc, face.get());
  auto old_pen = SelectObject(dc, pen.get());
  // Sizes are given for 96 dpi and scaled: at 144 dpi 7 becomes 10.5, which MulDiv rounds to 11.
  const int corner = MulDiv(7, dpi, 96);
  RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);

  const std::wstring caption = WindowText(item.hwndItem);
  auto old_font =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? look.disabled_text : look.button_text);
  RECT text = r;
  if (pressed) OffsetRect(&text, 1, 1);
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old_font);
  if (item.itemState & ODS_FOCUS) {
    const int inset = MulDiv(4, dpi, 96);
    InflateRect(&r, -inset, -inset);
    // The frame is drawn by XOR, so it has to come after the face and caption.
    DrawFocusRect(dc, &r);
  }
}

}  // namespace qnl::ui
