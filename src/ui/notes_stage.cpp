#include "notes_stage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "window.h"

namespace qnl::ui {
namespace {

// Hands the EDIT a buffer of its own with text in it, which spares the
// selection, replacement and re-measuring of WM_SETTEXT. The EDIT owns the
// new buffer; the old one is ours to free.
void HandOver(HWND edit, const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HLOCAL buffer = LocalAlloc(LMEM_MOVEABLE, bytes);
  if (!buffer) throw std::runtime_error("no memory for Memo2's text");
  std::memcpy(LocalLock(buffer), text.c_str(), bytes);
  LocalUnlock(buffer);
  auto old = reinterpret_cast<HLOCAL>(SendMessageW(edit, EM_GETHANDLE, 0, 0));
  SendMessageW(edit, EM_SETHANDLE, reinterpret_cast<WPARAM>(buffer), 0);
  if (old) LocalFree(old);
}

}  // namespace

std::u16string StageNotes(HWND edit, const std::u16string& text) {
  const std::wstring wide(text.begin(), std::find(text.begin(), text.end(), u'\0'));
  std::wstring back = WindowText(edit);
  if (back != wide) {
    // Wine's EDIT keeps its old line table when handed an empty buffer.
    if (!wide.empty()) {
      HandOver(edit, wide);
      back = WindowText(edit);
    }
    // An EDIT that did not take the buffer would still hold the record
    // before's notes: then the text goes the ordinary way.
    if (back != wide) {
      if (!SetWindowTextW(edit, wide.c_str())) throw std::runtime_error("Memo2 refused the text");
      back = WindowText(edit);
    }
  }
  return std::u16string(back.begin(), back.end());
}

}  // namespace qnl::ui
