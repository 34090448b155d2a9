// Bitmaps of our own to draw into and read back: what a window paints, drawn
// through WM_PRINTCLIENT, or what a test draws to compare with.
#pragma once

#include <windows.h>

namespace qnl::ui::testing {

class Canvas {
 public:
  Canvas(int width, int height)
      : screen_(GetDC(nullptr)),
        dc_(CreateCompatibleDC(screen_)),
        size_{0, 0, width, height},
        bitmap_(CreateCompatibleBitmap(screen_, width, height)),
        old_(SelectObject(dc_, bitmap_)) {}
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    ReleaseDC(nullptr, screen_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  const RECT& size() const { return size_; }

 private:
  HDC screen_, dc_;
  RECT size_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

inline RECT ClientRect(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

// What a window paints in its client area.
class Painted : public Canvas {
 public:
  explicit Painted(HWND window) : Canvas(ClientRect(window).right, ClientRect(window).bottom) {
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc()), PRF_CLIENT);
  }
};

}  // namespace qnl::ui::testing
