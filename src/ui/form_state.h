// What the main window shows and allows, apart from any window: the start
// state, the Help/Back toggle, what a selection does and when a press on
// "Konvertieren" may convert.
#pragma once

#include <string>
#include <string_view>

namespace qnl::ui {

enum class Pane { kHelp, kFileList };

class FormState {
 public:
  // The state FormCreate sets.
  FormState();

  Pane pane() const { return pane_; }
  const std::wstring& button3_caption() const { return button3_caption_; }
  bool convert_enabled() const { return convert_enabled_; }
  const std::wstring& status() const { return status_; }

  // Decides by the caption the button shows when clicked.
  void ToggleHelp();
  // full_path is empty when nothing is selected.
  void Select(std::wstring_view full_path);

  // A press on "Konvertieren": true when the run may start. A refusal leaves
  // its reason in the status. Either way the button ends disabled, so call
  // Converted() or nothing after a refusal.
  bool MayConvert();
  void Converted() { convert_enabled_ = false; }
  void SetStatus(std::wstring text) { status_ = std::move(text); }

 private:
  Pane pane_ = Pane::kHelp;
  std::wstring button3_caption_;
  bool convert_enabled_ = false;
  std::wstring status_;
  std::wstring selected_;  // bare name, empty when nothing is selected
};

// The file name of a path without its directory.
std::wstring_view BareFileName(std::wstring_view path);
// Whether a bare name is the data file, compared as the file system does for
// the ASCII letters of that name.
bool IsDataFileName(std::wstring_view name);

}  // namespace qnl::ui
