// Base of our own window classes: owns its HWND and routes the window's
// messages to a member function.
#pragma once

#include <windows.h>

#include <string>

namespace qnl::ui {

// The text of a window or control.
std::wstring WindowText(HWND window);

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND hwnd() const { return hwnd_; }

 protected:
  Window() = default;
  // Destroys the window if it still exists. A derived class whose handlers
  // touch its own members must destroy the window in its own destructor.
  virtual ~Window();

  static void RegisterClassOnce(const wchar_t* class_name, HICON icon = nullptr,
                                HICON small_icon = nullptr);
  bool Create(const wchar_t* class_name, DWORD ex_style, DWORD style, const wchar_t* text,
              RECT place, HWND parent);
  void Destroy();

  // Runs for every message but WM_NCCREATE; an exception it lets escape is
  // swallowed at the boundary and the message gets the default handling.
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
};

}  // namespace qnl::ui
