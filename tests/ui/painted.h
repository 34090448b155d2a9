// What a window paints, drawn into a bitmap of our own through WM_PRINTCLIENT.
#pragma once

#include <windows.h>

namespace qnl::ui::testing {

class Painted {
 public:
  explicit Painted(HWND panel) : screen_(GetDC(nullptr)), dc_(CreateCompatibleDC(screen_)) {
    GetClientRect(panel, &size_);
    bitmap_ = CreateCompatibleBitmap(screen_, size_.right, size_.bottom);
    old_ = SelectObject(dc_, bitmap_);
    SendMessageW(panel, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
  }
  ~Painted() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    ReleaseDC(nullptr, screen_);
  }
  Painted(const Painted&) = delete;
  Painted& operator=(const Painted&) = delete;

  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  const RECT& size() const { return size_; }

 private:
  HDC screen_, dc_;
  RECT size_{};
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace qnl::ui::testing
