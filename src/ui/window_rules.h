// The main window's rules apart from any window: what it shows and allows
// (the start state, the Help/Back toggle, what a selection does and when a
// press on "Konvertieren" may convert), where FormCreate puts the buttons and
// where Tab moves the focus, and whether it was started from inside a zip.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qnl::ui {

enum class Pane { kHelp, kFileList };

class FormState {
 public:
  // The state FormCreate sets.
  FormState();

  Pane pane() const { return pane_; }
  // "Zurück" while the help shows, "Hilfe" while the list does.
  std::wstring_view button3_caption() const;
  bool convert_enabled() const { return convert_enabled_; }
  const std::wstring& status() const { return status_; }

  // Switches between help text and file list.
  void ToggleHelp();
  // full_path is empty when nothing is selected.
  void Select(std::wstring_view full_path);

  // The directory holds what an interrupted run left: the status says so and
  // "Konvertieren" finishes it without a selection, quirnel.qnl being no entry
  // of the list then. keep_status keeps the text of the run that just ended.
  // A later selection follows the usual rules again.
  void InterruptedRunFound(bool keep_status);

  // The file list was read (again). A selection whose file is gone is
  // dropped. While the status says nothing of a run or a selection, it says
  // where the program is when the list shows no data file (where_text), and
  // asks for the backup again once it does.
  void ListRead(bool shows_data_file, bool selection_kept, std::wstring_view where_text);

  // A press on "Konvertieren": true when the run may start. A refusal leaves
  // its reason in the status. Either way the button ends disabled, so call
  // Converted() or nothing after a refusal.
  bool MayConvert();
  void Converted() { convert_enabled_ = false; }
  void SetStatus(std::wstring text) {
    status_ = std::move(text);
    neutral_ = false;
  }

 private:
  Pane pane_ = Pane::kHelp;
  bool convert_enabled_ = false;
  std::wstring status_;
  std::wstring selected_;  // bare name, empty when nothing is selected
  bool resume_ = false;    // Konvertieren finishes an interrupted run
  bool neutral_ = true;    // the status tells of no run, selection or refusal
};

// Whether a bare name is the data file, compared as the file system does for
// the ASCII letters of that name.
bool IsDataFileName(std::wstring_view name);

// Where FormCreate puts the three buttons: around the middle of the window's
// outer width.
struct ButtonLefts {
  int button1, button2, button3;
};
ButtonLefts PlaceButtons(int window_outer_width, int width1, int width2, int width3);

// Tab and Shift+Tab: the next control in the window's keyboard order that can
// take the focus, wrapping around at either end. can_focus lists the controls
// in keyboard order; current is the index of the control that has the focus,
// or nothing. Gives nothing when no control can.
std::optional<std::size_t> NextInKeyboardOrder(const std::vector<bool>& can_focus,
                                               std::optional<std::size_t> current, bool backwards);

// Whether a program working in directory was started from inside a zip:
// Windows unpacks a program opened in a zip to a folder below the temporary
// one (temp_folder, as GetTempPath gives it) and starts it there. Both
// absolute with long names (UTF-8); compared as LiesIn (path_join.h) compares.
bool StartedFromZip(const std::string& directory, const std::string& temp_folder);

}  // namespace qnl::ui
