/*
 * Keeps the window's state as plain values: Select records a file name, and MayConvert later
 * judges it.
 */
#include "form_state.h"

#include <algorithm>

#include "conversion.h"
#include "ui_texts.h"

namespace qnl::ui {

FormState::FormState() : button3_caption_(text::kBack), status_(text::kStartStatus) {}

void FormState::ToggleHelp() {
  // The caption is the state: at the start it is kBack, so the first press shows the file list.
  const bool was_help = button3_caption_ == text::kHelp;
  pane_ = was_help ? Pane::kHelp : Pane::kFileList;
  button3_caption_ = was_help ? text::kBack : text::kHelp;
}

void FormState::Select(std::wstring_view full_path) {
  // An empty path also enables the button; MayConvert then refuses with kNothingSelected.
  selected_ = BareFileName(full_path);
  status_ = selected_;
  convert_enabled_ = true;
}

bool FormState::MayConvert() {
  convert_enabled_ = false;
  if (IsDataFileName(selected_)) return true;
  status_ = selected_.empty() ? text::kNothingSelected : text::kOnlyDataFile;
  return false;
}

std::wstring_view BareFileName(std::wstring_view path) {
  auto cut = path.find_last_of(L"\\/:");
  return cut == std::wstring_view::npos ? path : path.substr(cut + 1);
}

bool IsDataFileName(std::wstring_view name) {
  auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; };
  // Only name is lowered, so kDataFileName itself must be in lower case.
  return std::ranges::equal(name, std::string_view(kDataFileName),
                            [&](wchar_t a, char b) { return lower(a) == static_cast<wchar_t>(b); });
}

}  // namespace qnl::ui
