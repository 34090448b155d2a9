/*
 * Each function looks up its newer user32 call on first use, keeps the pointer in a local static,
 * and takes an older route when it is null. WindowDpi and SystemMetricAt both fall back on
 * SystemDpi.
 */
#include "dpi.h"

namespace qnl::ui {
namespace {

template <class Function>
Function User32Function(const char* name) {
  // Function must match the export's signature and calling convention, since the casts stop the
  // compiler from checking it.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

int SystemDpi() {
  using GetDpiForSystemFunction = UINT(WINAPI*)();
  static const auto get_dpi_for_system = User32Function<GetDpiForSystemFunction>("GetDpiForSystem");
  if (get_dpi_for_system) return static_cast<int>(get_dpi_for_system());
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : USER_DEFAULT_SCREEN_DPI;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi;
}

int WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi_for_window = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  // GetDpiForWindow gives 0 for an invalid window, which then gets the system's DPI.
  if (get_dpi_for_window)
    if (const UINT dpi = get_dpi_for_window(window)) return static_cast<int>(dpi);
  return SystemDpi();
}

int SystemMetricAt(int index, int dpi) {
  using GetMetricForDpiFunction = int(WINAPI*)(int, UINT);
  static const auto get_metric_for_dpi =
      User32Function<GetMetricForDpiFunction>("GetSystemMetricsForDpi");
  if (get_metric_for_dpi) return get_metric_for_dpi(index, static_cast<UINT>(dpi));
  // With a system DPI of 96, a metric of 16 becomes 24 at 144.
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

RECT FrameAround(RECT client, DWORD style, DWORD ex_style, int dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi =
      User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  // FALSE means the window has no menu bar to allow for.
  if (adjust_for_dpi)
    adjust_for_dpi(&client, style, FALSE, ex_style, static_cast<UINT>(dpi));
  else
    AdjustWindowRectEx(&client, style, FALSE, ex_style);
  return client;
}

}  // namespace qnl::ui
