// The main window: help text, file list, status line and the three commands.
// The conversion runs on the window's thread, as each record's notes pass
// through Memo2, and holds the form meanwhile.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "look.h"
#include "conversion.h"
#include "file_list.h"
#include "folder_watch.h"
#include "gdi.h"
#include "palette.h"
#include "panel.h"
#include "progress_display.h"
#include "recorded_run.h"
#include "run_signals.h"
#include "window.h"
#include "window_rules.h"

namespace qnl::ui {

class TForm1 final : public Window, public ConversionHost {
 public:
  using Clock = ProgressDisplay::Clock;

  // style: the visual style's colours, or StandardPalette() where the style
  // is missing; the window shows the system's colours instead while
  // high_contrast says so, and follows a switch. now gives the time for the
  // progress display; fs the file services of the run and its log; signals
  // what tells of a run outside the window.
  explicit TForm1(const Palette& style, std::function<Clock::time_point()> now = Clock::now,
                  FileSystem& fs = NativeFileSystem(),
                  std::function<bool()> high_contrast = HighContrastOn,
                  RunSignals::System signals = RunSignals::Windows());
  ~TForm1() override;

  // Creates the window and its controls in the current directory and runs
  // FormCreate; the window is shown by Show.
  bool CreateForm();
  void Show(int show_command);

  // Tab, Shift+Tab and Enter on a button; true when the message was used.
  // Not IsDialogMessageW: it tabs in z-order, and the form lays later controls
  // above earlier ones, the reverse of its keyboard order.
  bool TranslateKey(const MSG& msg);

  const Palette& look() const { return look_; }

  // Handlers.
  void FormCreate();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void RzFileListBox1Click();
  void Daten_Konvert3_00();

  // What the conversion asks of the window.
  std::u16string StageNotes(const std::u16string& text) override;
  void SetStatus(const std::string& text) override;
  void DisableConvert() override;
  void ShowProgress(std::uint64_t done, std::uint64_t total) override;

  // The controls, in the order they are created.
  Panel Panel1;             // the bar at the bottom that holds the three buttons
  HWND Button1 = nullptr;   // "Konvertieren": runs Daten_Konvert3_00
  HWND Button2 = nullptr;   // "Beenden": closes the window
  HWND Button3 = nullptr;   // "Hilfe"/"Zurück": switches between help text and file list
  Panel Panel2;             // the area above Panel1 that the next three controls fill
  HWND Memo2 = nullptr;     // hidden text control that every record's notes pass through
  FileList RzFileListBox1;  // the data files of the current directory
  HWND Memo1 = nullptr;     // the operating instructions
  Panel Panel3;             // the status line over the lower edge of Panel2

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  HWND CreateControl(const wchar_t* class_name, DWORD style, DWORD ex_style, const wchar_t* text,
                     RECT place, HWND parent, HFONT font);
  void CreateControls();
  void MakeFonts();
  // The program's icon, drawn for the sizes the caption and the taskbar show
  // at the window's DPI.
  void LoadIcons();
  void ApplyDpi(int dpi, const RECT& frame);
  void PlaceButtonsAroundTheMiddle();
  void PlaceStatusLine();
  void Layout();
  void ShowState();
  void OnCommand(HWND control, WORD code);
  // Takes the look the system asks for now: the colours, and whether the
  // buttons are the style's or the system's.
  void FollowSystemLook();
  // The smallest frame that shows the buttons and the status line whole.
  SIZE SmallestFrame() const;
  // The folder's full path, for the status line's tooltip.
  void AddFolderTip();
  void ShowLogPlaceInTip(const std::string& log_place);
  void PumpWhileRunning();
  // Lets "Konvertieren" finish what an interrupted run left in the directory.
  void OfferToFinishAnInterruptedRun(bool keep_status);
  // Shows a status at once, before the window gets to paint again.
  void ShowStatusNow(const std::wstring& text);
  void FinishRun(HWND had_focus, Outcome outcome);
  // The list follows the folder: read again when the folder changes or the
  // window is activated, never during a run.
  void ReadListAgain();
  // What the status says when the list shows no data file.
  std::wstring WhereText() const;
  // Keeps the end of the help text above the status line, which lies over
  // Memo1's lower edge.
  void KeepHelpAboveStatusLine();
  // Gives the focus to the control after from in keyboard order.
  void FocusNext(HWND from, bool backwards);
  void Close();

  Palette style_;
  std::function<bool()> high_contrast_;
  Palette look_;
  std::function<Clock::time_point()> now_;
  int dpi_;
  Font form_font_, button_font_, button3_font_, list_font_, memo_font_, status_font_;
  Brush window_brush_, panel_brush_, field_brush_;
  Icon small_icon_, big_icon_;

  FormState state_;
  FileSystem& fs_;
  DataFileConversion conversion_;
  FolderWatch folder_watch_;
  RunSignals signals_;
  HWND status_tip_ = nullptr;  // the tooltip of Panel3
  bool running_ = false;
  bool applying_dpi_ = false;
  bool close_pending_ = false;
  std::optional<int> quit_pending_;
  std::optional<ProgressDisplay> progress_;
};

}  // namespace qnl::ui
