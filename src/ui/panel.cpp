/*
 * Paints a bevelled panel with a centred caption and passes its children's messages on to the
 * parent. Create stores the look, font and brush that Paint uses; the caption is the window's own
 * text, read afresh for each painting. FittingFont picks the size for both Paint and
 * CaptionHeight, so the reported height matches what is drawn.
 */
#include "panel.h"

#include <algorithm>

#include "accessible.h"

namespace qnl::ui {
namespace {

constexpr wchar_t kClassName[] = L"QnlPanel";

void Frame(HDC dc, RECT r, COLORREF top_left, COLORREF bottom_right) {
  auto line = [dc](int x, int y, int w, int h, COLORREF c) {
    RECT edge{x, y, x + w, y + h};
    SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &edge, nullptr, 0, nullptr);
  };
  const int w = r.right - r.left, h = r.bottom - r.top;
  line(r.left, r.top, w, 1, top_left);
  line(r.left, r.top, 1, h, top_left);
  // Drawn after the first two lines, the bottom and right edges take the corners they share with
  // them.
  line(r.left, r.bottom - 1, w, 1, bottom_right);
  line(r.right - 1, r.top, 1, h, bottom_right);
}

}  // namespace

bool Panel::Create(HWND parent, RECT place, const PanelLook& look, HFONT font,
                   const wchar_t* caption) {
  look_ = look;
  // The panel does not own this font; it must outlive its use here or be replaced through
  // WM_SETFONT.
  font_ = font;
  background_ = MakeBrush(look.colour);
  RegisterClassOnce(kClassName);
  return Window::Create(kClassName, 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                        caption, place, parent);
}

void Panel::ServeAsStatus() {
  status_ = true;
  AnnotateAsStatus(hwnd());
}

void Panel::SetLook(const PanelLook& look) {
  look_ = look;
  background_ = MakeBrush(look.colour);
  InvalidateRect(hwnd(), nullptr, FALSE);
}

RECT Panel::InnerRect() const {
  RECT r{};
  GetClientRect(hwnd(), &r);
  InflateRect(&r, -BevelWidth(), -BevelWidth());
  return r;
}

void Panel::Paint(HDC dc) const {
  RECT r{};
  GetClientRect(hwnd(), &r);
  FillRect(dc, &r, background_.get());
  Frame(dc, r, look_.light, look_.dark);
  if (look_.inner_lowered) {
    InflateRect(&r, -1, -1);
    Frame(dc, r, look_.dark, look_.light);
  }
  const std::wstring caption = WindowText(hwnd());
  const int length = static_cast<int>(caption.size());
  if (length == 0) return;
  RECT text = InnerRect();
  auto old_font = SelectObject(dc, font_);
  const Font smaller = FittingFont(dc, caption);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look_.text);
  DrawTextW(dc, caption.c_str(), length, &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The old font goes back before smaller is destroyed, since a font must not be deleted while
  // selected in a DC.
  SelectObject(dc, old_font);
}

// A text wider than the panel steps down in size rather than losing its ends;
// no font where the panel's own fits. Expects the panel's font selected in dc
// and leaves the font to draw with selected.
Font Panel::FittingFont(HDC dc, const std::wstring& caption) const {
  const RECT text = InnerRect();
  const int length = static_cast<int>(caption.size());
  LOGFONTW lf{};
  GetObjectW(font_, sizeof lf, &lf);
  Font smaller;
  // Expects a negative lfHeight; a positive one skips the loop. From -10 it tries 10, then 9, and
  // ends with 8 at the least, whether or not the text fits then.
  for (int height = -lf.lfHeight; height > 8; --height) {
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), length, &size);
    if (size.cx <= text.right - text.left - 4) break;
    lf.lfHeight = -(height - 1);
    Font next(CreateFontIndirectW(&lf));
    SelectObject(dc, next.get());
    // The swap leaves the previous smaller font in next, which deletes it at the end of this pass,
    // when it is no longer selected.
    smaller = std::move(next);
  }
  return smaller;
}

int Panel::CaptionHeight() const {
  HDC dc = GetDC(hwnd());
  auto old_font = SelectObject(dc, font_);
  const Font smaller = FittingFont(dc, WindowText(hwnd()));
  LOGFONTW lf{};
  // A null smaller means that the panel's own font fits.
  GetObjectW(smaller.get() ? smaller.get() : font_, sizeof lf, &lf);
  SelectObject(dc, old_font);
  ReleaseDC(hwnd(), dc);
  return -lf.lfHeight;
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd(), &ps);
      Paint(dc);
      EndPaint(hwnd(), &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_SETTEXT: {
      const std::wstring before = WindowText(hwnd());
      LRESULT result = DefWindowProcW(hwnd(), message, wparam, lparam);
      InvalidateRect(hwnd(), nullptr, FALSE);
      // Compared with the text from before, so that setting the same caption again announces
      // nothing.
      if (WindowText(hwnd()) != before) RaiseNameChanged(hwnd(), status_);
      return result;
    }
    case WM_SIZE:
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_DESTROY:
      if (status_) ClearAnnotations(hwnd());
      break;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam)) InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The result has to go back too: for the WM_CTLCOLOR messages it is the brush for the
      // child's background.
      return SendMessageW(GetParent(hwnd()), message, wparam, lparam);
  }
  return Window::HandleMessage(message, wparam, lparam);
}

}  // namespace qnl::ui
