// Owned GDI objects and the fonts of the window.
#pragma once

#include <windows.h>

#include <utility>

namespace qnl::ui {

// Owns one GDI handle and deletes it at the end of its life. Declaring the move operations rules
// out copies, so two objects cannot delete the same handle.
template <class Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  // After the swap other holds the previous handle and deletes it when it dies, for a temporary at
  // the end of the statement.
  GdiObject& operator=(GdiObject&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~GdiObject() {
    if (handle_) DeleteObject(handle_);
  }
  Handle get() const { return handle_; }

 private:
  Handle handle_ = nullptr;
};

using Font = GdiObject<HFONT>;

// Separate from GdiObject because an icon is freed with DestroyIcon, not DeleteObject.
class Icon {
 public:
  Icon() = default;
  explicit Icon(HICON handle) : handle_(handle) {}
  Icon(Icon&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Icon& operator=(Icon&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~Icon() {
    if (handle_) DestroyIcon(handle_);
  }
  HICON get() const { return handle_; }

 private:
  HICON handle_ = nullptr;
};
using Brush = GdiObject<HBRUSH>;

// A font by character height in pixels at 96 DPI, scaled to dpi.
inline Font MakeFont(const wchar_t* face, int character_height, bool bold, int dpi) {
  // The minus sign asks for character height instead of cell height: 12 at 144 DPI gives -18.
  return Font(CreateFontW(-MulDiv(character_height, dpi, 96), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
                          FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face));
}

inline Brush MakeBrush(COLORREF colour) { return Brush(CreateSolidBrush(colour)); }

}  // namespace qnl::ui
