#include "shutdown_block.h"

namespace qnl::ui {
namespace {

// Looked up at run time, as every call newer than the oldest Windows the
// program supports would be.
template <typename Function>
Function* FromUser32(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

}  // namespace

ShutdownBlock::ShutdownBlock(HWND window, const wchar_t* reason) : window_(window) {
  if (auto* create = FromUser32<BOOL WINAPI(HWND, LPCWSTR)>("ShutdownBlockReasonCreate"))
    created_ = create(window, reason) != 0;
}

ShutdownBlock::~ShutdownBlock() {
  if (!created_ || !IsWindow(window_)) return;
  if (auto* destroy = FromUser32<BOOL WINAPI(HWND)>("ShutdownBlockReasonDestroy")) destroy(window_);
}

}  // namespace qnl::ui
