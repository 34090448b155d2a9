/*
 * Holds the form's decisions as plain state and functions, without touching a window. In FormState
 * a selection or an interrupted run enables converting, and a press uses that up in MayConvert.
 * neutral_ decides whether ListRead may replace the status, so messages about a run or a refusal
 * survive a reread of the list.
 */
#include "window_rules.h"

#include <algorithm>
#include <utility>

#include "data_file_names.h"
#include "path_join.h"
#include "ui_texts.h"

namespace qnl::ui {

FormState::FormState() : status_(text::kStartStatus) {}

std::wstring_view FormState::button3_caption() const {
  return pane_ == Pane::kHelp ? text::kBack : text::kHelp;
}

void FormState::ToggleHelp() { pane_ = pane_ == Pane::kHelp ? Pane::kFileList : Pane::kHelp; }

void FormState::Select(std::wstring_view full_path) {
  selected_ = LeafOf(full_path);
  status_ = selected_;
  // Enabled for other files too; MayConvert refuses them and says why.
  convert_enabled_ = true;
  resume_ = false;
  neutral_ = false;
}

void FormState::ListRead(bool shows_data_file, bool selection_kept, std::wstring_view where_text) {
  if (!selection_kept && !selected_.empty()) {
    // A status that only named the selection goes with it.
    if (status_ == selected_) neutral_ = true;
    selected_.clear();
    // Without a selection only an interrupted run still gives the button something to do.
    convert_enabled_ = resume_;
  }
  if (neutral_) status_ = shows_data_file ? std::wstring(text::kStartStatus) : where_text;
}

void FormState::InterruptedRunFound(bool keep_status) {
  if (!keep_status) status_ = text::kInterruptedRunFound;
  neutral_ = false;
  convert_enabled_ = true;
  resume_ = true;
}

bool FormState::MayConvert() {
  convert_enabled_ = false;
  // The exchange uses up resume_: one found run allows one press without a look at the selection.
  if (std::exchange(resume_, false) || IsDataFileName(selected_)) return true;
  status_ = selected_.empty() ? text::kNothingSelected : text::kOnlyDataFile;
  neutral_ = false;
  return false;
}

bool IsDataFileName(std::wstring_view name) {
  // Only name is folded, so kDataFileName has to be in lower case; 'Q' (81) becomes 'q' (113).
  auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; };
  return std::ranges::equal(name, std::string_view(kDataFileName),
                            [&](wchar_t a, char b) { return lower(a) == static_cast<wchar_t>(b); });
}

// Real arithmetic cut towards zero, as the form's layout rule states it.
ButtonLefts PlaceButtons(int window_outer_width, int width1, int width2, int width3) {
  // Each part is cut before it is added. An outer width of 601 and three buttons 75 wide give
  // middle 300 and lefts 300 - 127 = 173, 300 - 47 = 253 and 300 + 32 = 332.
  const double h = window_outer_width / 2.0;
  const int middle = static_cast<int>(h);
  return {middle - (static_cast<int>(1.5 * width1) + 15),
          middle - (static_cast<int>(width2 / 2.0) + 10),
          middle + (static_cast<int>(width3 / 2.0) - 5)};
}

std::optional<std::size_t> NextInKeyboardOrder(const std::vector<bool>& can_focus,
                                               std::optional<std::size_t> current, bool backwards) {
  const std::size_t n = can_focus.size();
  if (n == 0) return std::nullopt;
  // Without a focus, Tab starts at the first control and Shift+Tab at the last.
  std::size_t at = current ? *current : (backwards ? 0 : n - 1);
  // n steps end at the starting control itself, so a sole focusable control keeps the focus.
  for (std::size_t step = 0; step < n; ++step) {
    // Adding n first keeps the unsigned index from falling below 0: from 0 of 3 backwards, (0 + 3
    // - 1) % 3 = 2.
    at = backwards ? (at + n - 1) % n : (at + 1) % n;
    if (can_focus[at]) return at;
  }
  return std::nullopt;
}

bool StartedFromZip(const std::string& directory, const std::string& temp_folder) {
  const std::vector<std::string> path = PathNames(directory), temp = PathNames(temp_folder);
  // The longer path is required so that the temporary folder itself does not count.
  return path.size() > temp.size() && LiesIn(path, temp);
}

}  // namespace qnl::ui
