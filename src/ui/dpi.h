// Pixels per inch from Windows 7 on. The program is built for Windows 7, so
// the DPI functions of Windows 10 1607 are looked up when they are needed,
// with what Windows 7 offers in their place.
#pragma once

#include <windows.h>

namespace qnl::ui {

// The system's DPI, from a screen DC where GetDpiForSystem is missing.
int SystemDpi();

// The DPI of the screen the window is on, from GetDpiForWindow; the system's
// DPI where that is missing, as on Windows 7.
int WindowDpi(HWND window);

// A system metric, such as SM_CXSMICON, at dpi; scaled from the system's DPI
// where GetSystemMetricsForDpi is missing.
int SystemMetricAt(int index, int dpi);

// The outer rectangle of a window whose client area is client at dpi. Where
// AdjustWindowRectExForDpi is missing the frame is that of the system's DPI,
// which is then the only one a window of this process has.
RECT FrameAround(RECT client, DWORD style, DWORD ex_style, int dpi);

}  // namespace qnl::ui
