/*
 * Ties a Window object to its HWND. Create passes this to CreateWindowExW, and Procedure stores
 * the link both ways at WM_NCCREATE: the handle in hwnd_, the object in the window's user data.
 * From then on messages reach HandleMessage, until WM_NCDESTROY cuts both links. The class has to
 * be registered before Create.
 */
#include "window.h"

namespace qnl::ui {

std::wstring WindowText(HWND window) {
  // One more for the terminating null; the resize below then cuts the string to the characters
  // really copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

Window::~Window() { Destroy(); }

void Window::Destroy() {
  // DestroyWindow sends WM_NCDESTROY before it returns, which clears hwnd_, so a second call does
  // nothing.
  if (hwnd_) DestroyWindow(hwnd_);
}

void Window::RegisterClassOnce(const wchar_t* class_name, HICON icon, HICON small_icon) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (GetClassInfoExW(instance, class_name, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Window::Procedure;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hIconSm = small_icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = class_name;
  RegisterClassExW(&wc);
}

bool Window::Create(const wchar_t* class_name, DWORD ex_style, DWORD style, const wchar_t* text,
                    RECT place, HWND parent) {
  // Procedure keeps the handle in hwnd_ from WM_NCCREATE on.
  const HWND made = CreateWindowExW(ex_style, class_name, text, style, place.left, place.top,
                                    place.right - place.left, place.bottom - place.top, parent,
                                    nullptr, GetModuleHandleW(nullptr), this);
  // The second test fails for a class that does not use Procedure, since hwnd_ was then not set.
  return made != nullptr && hwnd_ == made;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no object is
  // linked yet.
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  LRESULT result = 0;
  try {
    result = message == WM_NCCREATE ? DefWindowProcW(hwnd, message, wparam, lparam)
                                    : self->HandleMessage(message, wparam, lparam);
  } catch (...) {
    result = DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // Cleared only after the handler ran, because the default handling of this last message still
  // needs hwnd_.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

}  // namespace qnl::ui
