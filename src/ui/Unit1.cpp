#include "Unit1.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include <commctrl.h>

#include "dpi.h"
#include "fallback_log_folder.h"
#include "notes_stage.h"
#include "pumping_waiter.h"
#include "push_button.h"
#include "shutdown_block.h"
#include "ui_texts.h"
#include "version.h"
#include "wide_text.h"
#include "win32_path.h"

namespace qnl::ui {
namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// Lists every data file, also a renamed one such as Zeta.xqnl, so that the user
// sees what lies in the folder; only quirnel.qnl can be converted.
constexpr wchar_t kMask[] = L"*.*qnl";
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The form's figures at 96 DPI; Scale gives them at the window's DPI.
constexpr int kClientWidth = 435, kClientHeight = 297;
constexpr int kPanel1Height = 50;
constexpr int kButtonTop = 8, kButtonWidth = 100, kButtonHeight = 35;
constexpr int kStatusHeight = 30;
// The bevels of Panel1 (raised and lowered) and of Panel2.
constexpr int kPanel1Bevel = 2, kPanel2Bevel = 1;

RECT Place(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

// The form's outer rectangle at dpi, in the middle of the work area of the
// screen the user started it on (where the mouse is), clear of the taskbar.
RECT CentredFrame(int dpi) {
  const RECT frame =
      FrameAround(Place(0, 0, MulDiv(kClientWidth, dpi, 96), MulDiv(kClientHeight, dpi, 96)),
                  kFormStyle, 0, dpi);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  POINT mouse{};
  GetCursorPos(&mouse);
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  GetMonitorInfoW(MonitorFromPoint(mouse, MONITOR_DEFAULTTOPRIMARY), &screen);
  const RECT& work = screen.rcWork;
  return Place(work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, width, height);
}

// Keys and clicks meant for the form's controls. The frame's own stay: the
// mouse on the frame (move, minimise, the close box) and Alt with a key
// (Alt+F4, Alt+Space); Alt alone would enter the menu mode.
bool ForTheControls(const MSG& msg) {
  const UINT m = msg.message;
  if (m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_SYSCHAR)
    return !(msg.lParam & (LPARAM{1} << 29)) || msg.wParam == VK_MENU;
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
         m == WM_INPUT;
}

HCURSOR SystemCursor(const wchar_t* id) { return LoadCursorW(nullptr, id); }

// The image of the icon drawn for the size of a system metric at dpi, the
// nearest one scaled where none is; shared icons belong to the system.
HICON ProgramIcon(int metric, int dpi, bool shared = true) {
  const int size = SystemMetricAt(metric, dpi);
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                       size, size, shared ? LR_SHARED : 0));
}

PanelLook BarLook(const Palette& look) {
  return {look.panel, look.bevel_light, look.bevel_dark, look.text, true};
}
PanelLook AreaLook(const Palette& look) {
  return {look.window, look.bevel_light, look.bevel_dark, look.text, false};
}

}  // namespace

TForm1::TForm1(const Palette& style, std::function<Clock::time_point()> now, FileSystem& fs,
               std::function<bool()> high_contrast, RunSignals::System signals)
    : style_(style),
      high_contrast_(std::move(high_contrast)),
      look_(ProgramLook(high_contrast_(), style_)),
      now_(std::move(now)),
      dpi_(SystemDpi()),
      fs_(fs),
      conversion_(fs),
      signals_(std::move(signals)) {
  MakeFonts();
  window_brush_ = MakeBrush(look_.window);
  panel_brush_ = MakeBrush(look_.panel);
  field_brush_ = MakeBrush(look_.field);
}

// The controls' handlers use the members, so the window goes first.
TForm1::~TForm1() { Destroy(); }

bool TForm1::CreateForm() {
  RegisterClassOnce(kClassName, ProgramIcon(SM_CXICON, SystemDpi()),
                    ProgramIcon(SM_CXSMICON, SystemDpi()));
  if (!Create(kClassName, 0, kFormStyle, text::kCaption, CentredFrame(dpi_), nullptr)) return false;
  signals_.Attach(hwnd());
  // Explorer's message reaches a program run as administrator only so.
  ChangeWindowMessageFilterEx(hwnd(), RunSignals::ButtonCreatedMessage(), MSGFLT_ALLOW, nullptr);
  // The screen the window opens on may have another DPI than the system's,
  // when its scale changed since logon; no WM_DPICHANGED tells of that. The
  // controls do not exist yet, so the form is only sized again.
  if (const int dpi = WindowDpi(hwnd()); dpi != dpi_) {
    dpi_ = dpi;
    MakeFonts();
    const RECT frame = CentredFrame(dpi_);
    SetWindowPos(hwnd(), nullptr, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  LoadIcons();
  CreateControls();
  Layout();
  FormCreate();
  folder_watch_.Start(hwnd(), RzFileListBox1.directory());
  return true;
}

void TForm1::Show(int show_command) {
  ShowWindow(hwnd(), show_command);
  UpdateWindow(hwnd());
  FocusNext(nullptr, false);
}

HWND TForm1::CreateControl(const wchar_t* class_name, DWORD style, DWORD ex_style,
                           const wchar_t* text, RECT place, HWND parent, HFONT font) {
  HWND control =
      CreateWindowExW(ex_style, class_name, text, WS_CHILD | WS_CLIPSIBLINGS | style, place.left,
                      place.top, place.right - place.left, place.bottom - place.top, parent,
                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!control) throw std::runtime_error("control not created");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

// In the order of the form's layout; each control goes above those before it.
void TForm1::CreateControls() {
  auto on_top = [](HWND control) {
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  };
  RECT client{};
  GetClientRect(hwnd(), &client);
  const int bottom_height = Scale(kPanel1Height);
  Panel1.Create(hwnd(), Place(0, client.bottom - bottom_height, client.right, bottom_height),
                BarLook(look_), form_font_.get(), L"");
  on_top(Panel1.hwnd());

  const DWORD button = WS_VISIBLE | (look_.draws_buttons ? BS_OWNERDRAW : BS_PUSHBUTTON);
  auto make_button = [&](int left, const wchar_t* caption, HFONT font) {
    HWND b = CreateControl(
        L"Button", button, 0, caption,
        Place(Scale(left), Scale(kButtonTop), Scale(kButtonWidth), Scale(kButtonHeight)),
        Panel1.hwnd(), font);
    on_top(b);
    return b;
  };
  Button1 = make_button(62, text::kConvert, button_font_.get());
  Button2 = make_button(168, text::kQuit, button_font_.get());
  Button3 = make_button(274, text::kHelp, button3_font_.get());

  Panel2.Create(hwnd(), Place(0, 0, client.right, client.bottom - bottom_height), AreaLook(look_),
                form_font_.get(), L"");
  on_top(Panel2.hwnd());
  const RECT inner = Panel2.InnerRect();
  const DWORD memo = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  // Memo2 keeps the system font (notes_stage.h).
  Memo2 = CreateControl(L"Edit", kNotesStageStyle, WS_EX_CLIENTEDGE, text::kMemo2,
                        Place(inner.left, inner.top, 0, 0), Panel2.hwnd(), nullptr);
  on_top(Memo2);
  if (!RzFileListBox1.Create(Panel2.hwnd(), inner, list_font_.get(), dpi_,
                             qnl::win32::LongFullPath(L""), kMask))
    throw std::runtime_error("file list not created");
  RzFileListBox1.SetAccessibleName(text::kFileListName);
  RzFileListBox1.OnClick = [this] {
    if (!running_) RzFileListBox1Click();
  };
  on_top(RzFileListBox1.hwnd());
  Memo1 = CreateControl(L"Edit", WS_VISIBLE | WS_VSCROLL | memo, WS_EX_CLIENTEDGE,
                        text::HelpText().c_str(), inner, Panel2.hwnd(), memo_font_.get());
  on_top(Memo1);
  Panel3.Create(Panel2.hwnd(), RECT{}, AreaLook(look_), status_font_.get(), text::kStartStatus);
  Panel3.ServeAsStatus();
  PlaceStatusLine();
  on_top(Panel3.hwnd());
  AddFolderTip();
}

// Support's first question is "which folder?"; the status line's texts stay
// as they are, and its tooltip answers.
void TForm1::AddFolderTip() {
  status_tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!status_tip_) return;
  std::wstring tip = text::kFolderTip + RzFileListBox1.directory();
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(Panel3.hwnd());
  tool.lpszText = tip.data();
  SendMessageW(status_tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A long path wraps rather than running off the screen.
  SendMessageW(status_tip_, TTM_SETMAXTIPWIDTH, 0, Scale(kClientWidth));
}

// A run whose log did not go to the folder's own says where it went, or that
// it went nowhere, under the folder; the next run's tip replaces it.
void TForm1::ShowLogPlaceInTip(const std::string& log_place) {
  if (!status_tip_) return;
  std::wstring tip = text::kFolderTip + RzFileListBox1.directory();
  if (!log_place.empty()) tip += L"\r\n" + WideFromUtf8(log_place);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(Panel3.hwnd());
  tool.lpszText = tip.data();
  SendMessageW(status_tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TForm1::MakeFonts() {
  form_font_ = MakeFont(L"MS Sans Serif", 11, false, dpi_);
  button_font_ = MakeFont(L"Microsoft Sans Serif", 11, false, dpi_);
  button3_font_ = MakeFont(L"Microsoft Sans Serif", 12, false, dpi_);
  list_font_ = MakeFont(L"Tahoma", 16, false, dpi_);
  memo_font_ = MakeFont(L"Tahoma", 13, false, dpi_);
  status_font_ = MakeFont(L"Tahoma", 15, true, dpi_);
}

void TForm1::LoadIcons() {
  // The icons the window had go once it has the new ones.
  const Icon previous[] = {std::move(small_icon_), std::move(big_icon_)};
  small_icon_ = Icon(ProgramIcon(SM_CXSMICON, dpi_, false));
  big_icon_ = Icon(ProgramIcon(SM_CXICON, dpi_, false));
  SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
  SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_.get()));
}

// The whole form from its 96-DPI figures again, the frame as Windows suggests.
void TForm1::ApplyDpi(int dpi, const RECT& frame) {
  dpi_ = dpi;
  LoadIcons();
  // The smallest frame is that of the old DPI until the controls are placed.
  applying_dpi_ = true;
  // The controls let go of the old fonts before these are deleted.
  const Font previous[] = {std::move(form_font_), std::move(button_font_), std::move(button3_font_),
                           std::move(list_font_), std::move(memo_font_),   std::move(status_font_)};
  MakeFonts();
  const std::pair<HWND, HFONT> fonts[] = {
      {Panel1.hwnd(), form_font_.get()}, {Button1, button_font_.get()},
      {Button2, button_font_.get()},     {Button3, button3_font_.get()},
      {Panel2.hwnd(), form_font_.get()}, {RzFileListBox1.hwnd(), list_font_.get()},
      {Memo1, memo_font_.get()},         {Panel3.hwnd(), status_font_.get()}};
  for (const auto& [control, font] : fonts)
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  RzFileListBox1.SetDpi(dpi);

  SetWindowPos(hwnd(), nullptr, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  for (HWND b : {Button1, Button2, Button3})
    SetWindowPos(b, nullptr, 0, Scale(kButtonTop), Scale(kButtonWidth), Scale(kButtonHeight),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceButtonsAroundTheMiddle();
  PlaceStatusLine();
  SendMessageW(status_tip_, TTM_SETMAXTIPWIDTH, 0, Scale(kClientWidth));
  applying_dpi_ = false;
}

// Around the middle of the window's outer width, by the widths the buttons
// have now.
void TForm1::PlaceButtonsAroundTheMiddle() {
  RECT form{};
  GetWindowRect(hwnd(), &form);
  RECT b[3];
  const HWND buttons[3] = {Button1, Button2, Button3};
  for (int i = 0; i < 3; ++i) {
    GetWindowRect(buttons[i], &b[i]);
    MapWindowPoints(nullptr, Panel1.hwnd(), reinterpret_cast<POINT*>(&b[i]), 2);
  }
  const ButtonLefts lefts = PlaceButtons(form.right - form.left, b[0].right - b[0].left,
                                         b[1].right - b[1].left, b[2].right - b[2].left);
  const int left[3] = {lefts.button1, lefts.button2, lefts.button3};
  for (int i = 0; i < 3; ++i)
    SetWindowPos(buttons[i], nullptr, left[i], b[i].top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Along the lower edge inside Panel2's bevel, so that no seam shows at any DPI.
void TForm1::PlaceStatusLine() {
  const RECT inner = Panel2.InnerRect();
  MoveWindow(Panel3.hwnd(), inner.left, inner.bottom - Scale(kStatusHeight),
             inner.right - inner.left, Scale(kStatusHeight), TRUE);
}

// Panel1 keeps its height at the bottom, Panel2 and what fills it follow the
// window; the buttons and Panel3 keep their places. Memo2, never shown, keeps
// its size of 0 x 0 (notes_stage.h).
void TForm1::Layout() {
  if (!Panel2.hwnd()) return;
  RECT client{};
  GetClientRect(hwnd(), &client);
  const int bottom_height = Scale(kPanel1Height);
  const int top_height = client.bottom > bottom_height ? client.bottom - bottom_height : 0;
  MoveWindow(Panel1.hwnd(), 0, top_height, client.right, bottom_height, TRUE);
  MoveWindow(Panel2.hwnd(), 0, 0, client.right, top_height, TRUE);
  const RECT inner = Panel2.InnerRect();
  for (HWND filling : {RzFileListBox1.hwnd(), Memo1})
    MoveWindow(filling, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top,
               TRUE);
  KeepHelpAboveStatusLine();
}

// The edit control sets its formatting rectangle anew whenever it is resized.
void TForm1::KeepHelpAboveStatusLine() {
  RECT text{}, client{};
  SendMessageW(Memo1, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
  GetClientRect(Memo1, &client);
  text.bottom = client.bottom - Scale(kStatusHeight);
  if (text.bottom > text.top) SendMessageW(Memo1, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&text));
}

void TForm1::ShowState() {
  HWND had_focus = GetFocus();
  ShowWindow(RzFileListBox1.hwnd(), state_.pane() == Pane::kFileList ? SW_SHOW : SW_HIDE);
  ShowWindow(Memo1, state_.pane() == Pane::kHelp ? SW_SHOW : SW_HIDE);
  SetWindowTextW(Button3, std::wstring(state_.button3_caption()).c_str());
  EnableWindow(Button1, state_.convert_enabled());
  SetWindowTextW(Panel3.hwnd(), state_.status().c_str());
  // A control that was hidden or disabled hands the focus on.
  if (had_focus && had_focus != GetFocus() && IsWindowEnabled(hwnd()) && IsWindowVisible(hwnd()))
    FocusNext(had_focus, false);
}

void TForm1::FormCreate() {
  ShowWindow(RzFileListBox1.hwnd(), SW_HIDE);
  ShowWindow(Memo1, SW_SHOW);
  ShowWindow(Memo2, SW_HIDE);
  PlaceButtonsAroundTheMiddle();
  state_ = FormState();
  state_.ListRead(RzFileListBox1.ShowsDataFile(), true, WhereText());
  OfferToFinishAnInterruptedRun(false);
  ShowState();
}

void TForm1::ReadListAgain() {
  if (running_ || !RzFileListBox1.hwnd()) return;
  const bool kept = RzFileListBox1.Reload();
  state_.ListRead(RzFileListBox1.ShowsDataFile(), kept, WhereText());
  ShowState();
}

std::wstring TForm1::WhereText() const {
  const std::wstring temp = qnl::win32::LongFullPath(qnl::win32::TemporaryFolder());
  return StartedFromZip(Utf8FromWide(RzFileListBox1.directory()), Utf8FromWide(temp))
             ? text::kStartedFromZip
             : text::kNoDataFileHere;
}

void TForm1::Button1Click() {
  if (running_) return;
  if (state_.MayConvert()) Daten_Konvert3_00();
  ShowState();
}

void TForm1::Button2Click() { SendMessageW(hwnd(), WM_CLOSE, 0, 0); }

void TForm1::Button3Click() {
  signals_.Noticed();
  state_.ToggleHelp();
  ShowState();
}

void TForm1::RzFileListBox1Click() {
  signals_.Noticed();
  state_.Select(RzFileListBox1.SelectedPath());
  ShowState();
}

// The run holds the form: the window paints, answers the system and can be
// moved or minimised, but the controls take no input until the run ends; the
// buttons look disabled and the cursor waits over them. A logoff waits too.
void TForm1::Daten_Konvert3_00() {
  HWND had_focus = GetFocus();
  running_ = true;
  for (HWND b : {Button1, Button2, Button3}) EnableWindow(b, FALSE);
  SetCursor(SystemCursor(IDC_WAIT));
  Outcome outcome{};
  {
    const ShutdownBlock block(hwnd(), text::kRunningReason);
    PumpingWaiter waiter([this] { PumpWhileRunning(); });
    const qnl::win32::ScopedWaiter waiting(waiter);
    // The first steps wait a moment for a file that another program holds.
    ShowStatusNow(text::kRunStarting);
    signals_.Started();
    progress_.emplace(now_());
    const std::string directory = Utf8FromWide(RzFileListBox1.directory());
    const RunResult result =
        RunAndRecord(conversion_, fs_, {directory, directory, FallbackLogDirectory}, *this,
                     "Zaruvaduzedodo8_00 " QNL_VERSION);
    outcome = result.outcome;
    ShowLogPlaceInTip(result.log_place);
    // Only a failed run can leave what the next one finishes: a converted one
    // left the whole conversion, and one that changed nothing would have
    // finished it itself. Looking costs a pass over the backup, and the failed
    // run's text, which says where the original is, stays.
    if (Failed(outcome)) OfferToFinishAnInterruptedRun(true);
  }
  FinishRun(had_focus, outcome);
}

void TForm1::ShowStatusNow(const std::wstring& text) {
  state_.SetStatus(text);
  SetWindowTextW(Panel3.hwnd(), state_.status().c_str());
  UpdateWindow(Panel3.hwnd());
}

void TForm1::OfferToFinishAnInterruptedRun(bool keep_status) {
  if (conversion_.FindsInterruptedRun(Utf8FromWide(RzFileListBox1.directory())))
    state_.InterruptedRunFound(keep_status);
}

// Gives the form back and carries out a request to quit that came during the
// run. A request to close is carried out after a run that converted; after
// one that changed nothing or failed the window stays with the run's text,
// which says why and where the data are.
void TForm1::FinishRun(HWND had_focus, Outcome outcome) {
  // Before the focus goes back, which activates a window of this thread.
  const bool in_front = GetForegroundWindow() == hwnd();
  // What came during the run's last stretch is handled as during the run.
  PumpWhileRunning();
  running_ = false;
  progress_.reset();
  EnableWindow(Button2, TRUE);
  EnableWindow(Button3, TRUE);
  SetCursor(SystemCursor(IDC_ARROW));
  if (had_focus && IsWindowEnabled(had_focus) && IsWindowVisible(had_focus))
    SetFocus(had_focus);
  else if (IsWindowVisible(hwnd()))
    FocusNext(had_focus, false);
  signals_.Ended(outcome, in_front);
  if (quit_pending_) PostQuitMessage(*std::exchange(quit_pending_, std::nullopt));
  if (std::exchange(close_pending_, false) && outcome == Outcome::kConverted) Close();
}

void TForm1::Close() {
  if (running_) {
    close_pending_ = true;
    return;
  }
  DestroyWindow(hwnd());
  PostQuitMessage(0);
}

std::u16string TForm1::StageNotes(const std::u16string& text) {
  return ui::StageNotes(Memo2, text);
}

void TForm1::SetStatus(const std::string& text) {
  state_.SetStatus(WideFromUtf8(text));
  SetWindowTextW(Panel3.hwnd(), state_.status().c_str());
}

void TForm1::DisableConvert() {
  state_.Converted();
  EnableWindow(Button1, FALSE);
}

void TForm1::ShowProgress(std::uint64_t done, std::uint64_t total) {
  if (!progress_) return;
  if (auto text = progress_->Update(done, total, now_())) {
    SetStatus(*text);
    signals_.Progress(done, total);
  }
  PumpWhileRunning();
}

// Paints, answers the system and lets the frame work; drops the keys and
// clicks meant for the controls; keeps a request to quit or close for the end
// of the run.
void TForm1::PumpWhileRunning() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit_pending_ = static_cast<int>(msg.wParam);
      return;
    }
    if (ForTheControls(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void TForm1::FocusNext(HWND from, bool backwards) {
  const HWND order[] = {Button1, Button2, Button3, RzFileListBox1.hwnd(), Memo1, Memo2};
  std::vector<bool> can_focus;
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < std::size(order); ++i) {
    can_focus.push_back(IsWindowVisible(order[i]) && IsWindowEnabled(order[i]));
    if (order[i] == from) current = i;
  }
  if (auto next = NextInKeyboardOrder(can_focus, current, backwards)) SetFocus(order[*next]);
}

bool TForm1::TranslateKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !hwnd() || (msg.hwnd != hwnd() && !IsChild(hwnd(), msg.hwnd)))
    return false;
  if (msg.wParam == VK_TAB) {
    FocusNext(GetFocus(), GetKeyState(VK_SHIFT) < 0);
    return true;
  }
  if (msg.wParam == VK_RETURN) {
    const HWND focus = GetFocus();
    if (focus == Button1 || focus == Button2 || focus == Button3) {
      SendMessageW(focus, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

void TForm1::OnCommand(HWND control, WORD code) {
  if (running_ || (code == BN_CLICKED && !IsWindowEnabled(control))) return;
  if (control == Button1 && code == BN_CLICKED) Button1Click();
  if (control == Button2 && code == BN_CLICKED) Button2Click();
  if (control == Button3 && code == BN_CLICKED) Button3Click();
  if (control == RzFileListBox1.hwnd() && code == LBN_SELCHANGE) RzFileListBox1.SelectionChanged();
}

void TForm1::FollowSystemLook() {
  const Palette now = ProgramLook(high_contrast_(), style_);
  if (now == look_) return;
  look_ = now;
  window_brush_ = MakeBrush(look_.window);
  panel_brush_ = MakeBrush(look_.panel);
  field_brush_ = MakeBrush(look_.field);
  Panel1.SetLook(BarLook(look_));
  Panel2.SetLook(AreaLook(look_));
  Panel3.SetLook(AreaLook(look_));
  const LONG kind = look_.draws_buttons ? BS_OWNERDRAW : BS_PUSHBUTTON;
  for (HWND b : {Button1, Button2, Button3})
    SetWindowLongW(b, GWL_STYLE, (GetWindowLongW(b, GWL_STYLE) & ~BS_TYPEMASK) | kind);
  RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// The buttons and the status line keep their places when the window is
// resized, so the frame may not become smaller than what holds them.
SIZE TForm1::SmallestFrame() const {
  auto in_form = [this](HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT status = in_form(Panel3.hwnd());
  LONG width = status.right + kPanel2Bevel;
  for (HWND b : {Button1, Button2, Button3})
    width = std::max(width, in_form(b).right + kPanel1Bevel);
  // Panel2 lies at the top of the client area, Panel1 below it.
  const LONG height = status.bottom + kPanel2Bevel + Scale(kPanel1Height);
  // The frame as it is drawn now.
  RECT outer{}, client{};
  GetWindowRect(hwnd(), &outer);
  GetClientRect(hwnd(), &client);
  return {width + (outer.right - outer.left) - client.right,
          height + (outer.bottom - outer.top) - client.bottom};
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == RunSignals::ButtonCreatedMessage()) {
    signals_.ButtonCreated();
    return 0;
  }
  switch (message) {
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item.hwndItem == RzFileListBox1.hwnd())
        RzFileListBox1.Draw(item, look_);
      else if (item.CtlType == ODT_BUTTON)
        DrawButton(item, look_, dpi_);
      return TRUE;
    }
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight =
          static_cast<UINT>(RzFileListBox1.ItemHeight());
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, look_.field_text);
      SetBkColor(dc, look_.field);
      return reinterpret_cast<LRESULT>(field_brush_.get());
    }
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(panel_brush_.get());
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hwnd(), &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, window_brush_.get());
      return 1;
    }
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) Layout();
      return 0;
    case WM_DPICHANGED:
      ApplyDpi(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_GETMINMAXINFO:
      if (Panel3.hwnd() && !applying_dpi_) {
        const SIZE least = SmallestFrame();
        reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {least.cx, least.cy};
      }
      return 0;
    case WM_SETCURSOR:
      // Over the frame the cursor says what the frame does, as it still works.
      if (!running_ || LOWORD(lparam) != HTCLIENT) break;
      SetCursor(SystemCursor(IDC_WAIT));
      return TRUE;
    case WM_TIMER:
      if (!running_ && folder_watch_.Changed(wparam)) ReadListAgain();
      return 0;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      FollowSystemLook();
      break;
    case WM_QUERYENDSESSION:
      // Ended midway the run would leave what only the next start can finish.
      if (running_) return FALSE;
      break;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) ReadListAgain();
      break;
    case WM_CLOSE:
      Close();
      return 0;
  }
  return Window::HandleMessage(message, wparam, lparam);
}

}  // namespace qnl::ui
