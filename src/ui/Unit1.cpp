#include "Unit1.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "dpi.h"
#include "notes_stage.h"
#include "ui_texts.h"
#include "version.h"
#include "wide_text.h"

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
// How often the window looks whether its folder changed, in milliseconds.
constexpr UINT_PTR kFolderTimer = 1;
constexpr UINT kFolderTimerPeriod = 500;

RECT Place(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

// The form's outer rectangle at dpi, in the middle of the main screen.
RECT CentredFrame(int dpi) {
  const RECT frame =
      FrameAround(Place(0, 0, MulDiv(kClientWidth, dpi, 96), MulDiv(kClientHeight, dpi, 96)),
                  kFormStyle, 0, dpi);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  return Place((GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height);
}

bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_INPUT;
}

std::wstring CurrentDirectory() {
  std::wstring directory(MAX_PATH, L'\0');
  DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data());
  if (length > directory.size()) {
    directory.resize(length);
    length = GetCurrentDirectoryW(length, directory.data());
  }
  directory.resize(length);
  return directory;
}

std::wstring LongPath(const std::wstring& path) {
  std::wstring long_path(MAX_PATH, L'\0');
  DWORD length = GetLongPathNameW(path.c_str(), long_path.data(), MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return path;
  long_path.resize(length);
  return long_path;
}

// Windows runs a program opened inside a zip from a folder under TEMP.
bool InTemporaryFolder(const std::wstring& directory) {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return false;
  std::wstring base = LongPath(temp);
  while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  const std::wstring dir = LongPath(directory) + L'\\';
  return !base.empty() && dir.size() > base.size() + 1 && dir[base.size()] == L'\\' &&
         CompareStringOrdinal(dir.c_str(), static_cast<int>(base.size()), base.c_str(),
                              static_cast<int>(base.size()), TRUE) == CSTR_EQUAL;
}

HCURSOR SystemCursor(int id) { return LoadCursorW(nullptr, MAKEINTRESOURCEW(id)); }
constexpr int kArrowCursor = 32512, kWaitCursor = 32514;  // IDC_ARROW, IDC_WAIT

}  // namespace

TForm1::TForm1(const Palette& look, std::function<Clock::time_point()> now, FileSystem& fs)
    : look_(look), now_(std::move(now)), dpi_(SystemDpi()), fs_(fs), conversion_(fs) {
  MakeFonts();
  window_brush_ = MakeBrush(look.window);
  panel_brush_ = MakeBrush(look.panel);
  field_brush_ = MakeBrush(look.field);
}

// The controls' handlers use the members, so the window goes first.
TForm1::~TForm1() {
  Destroy();
  if (folder_change_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(folder_change_);
}

bool TForm1::CreateForm() {
  RegisterClassOnce(kClassName, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
  if (!Create(kClassName, 0, kFormStyle, text::kCaption, CentredFrame(dpi_), nullptr)) return false;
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
  CreateControls();
  Layout();
  FormCreate();
  WatchFolder();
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
                {look_.panel, look_.bevel_light, look_.bevel_dark, look_.text, true},
                form_font_.get(), L"");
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

  Panel2.Create(hwnd(), Place(0, 0, client.right, client.bottom - bottom_height),
                {look_.window, look_.bevel_light, look_.bevel_dark, look_.text, false},
                form_font_.get(), L"");
  on_top(Panel2.hwnd());
  const RECT inner = Panel2.InnerRect();
  const DWORD memo = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  // Memo2 keeps the system font (notes_stage.h).
  Memo2 = CreateControl(L"Edit", kNotesStageStyle, WS_EX_CLIENTEDGE, text::kMemo2,
                        Place(inner.left, inner.top, 0, 0), Panel2.hwnd(), nullptr);
  on_top(Memo2);
  if (!RzFileListBox1.Create(Panel2.hwnd(), inner, list_font_.get(), dpi_, CurrentDirectory(),
                             kMask))
    throw std::runtime_error("file list not created");
  on_top(RzFileListBox1.hwnd());
  Memo1 = CreateControl(L"Edit", WS_VISIBLE | WS_VSCROLL | memo, WS_EX_CLIENTEDGE,
                        text::HelpText().c_str(), inner, Panel2.hwnd(), memo_font_.get());
  on_top(Memo1);
  Panel3.Create(Panel2.hwnd(), RECT{},
                {look_.window, look_.bevel_light, look_.bevel_dark, look_.text, false},
                status_font_.get(), text::kStartStatus);
  PlaceStatusLine();
  on_top(Panel3.hwnd());
}

void TForm1::MakeFonts() {
  form_font_ = MakeFont(L"MS Sans Serif", 11, false, dpi_);
  button_font_ = MakeFont(L"Microsoft Sans Serif", 11, false, dpi_);
  button3_font_ = MakeFont(L"Microsoft Sans Serif", 12, false, dpi_);
  list_font_ = MakeFont(L"Tahoma", 16, false, dpi_);
  memo_font_ = MakeFont(L"Tahoma", 13, false, dpi_);
  status_font_ = MakeFont(L"Tahoma", 15, true, dpi_);
}

// The whole form from its 96-DPI figures again, the frame as Windows suggests.
void TForm1::ApplyDpi(int dpi, const RECT& frame) {
  dpi_ = dpi;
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

void TForm1::WatchFolder() {
  folder_change_ = FindFirstChangeNotificationW(
      RzFileListBox1.directory().c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES);
  if (folder_change_ != INVALID_HANDLE_VALUE)
    SetTimer(hwnd(), kFolderTimer, kFolderTimerPeriod, nullptr);
}

void TForm1::ReadListAgain() {
  if (running_ || !RzFileListBox1.hwnd()) return;
  const bool kept = RzFileListBox1.Reload();
  state_.ListRead(RzFileListBox1.ShowsDataFile(), kept, WhereText());
  ShowState();
}

std::wstring TForm1::WhereText() const {
  return InTemporaryFolder(RzFileListBox1.directory()) ? text::kStartedFromZip
                                                       : text::kNoDataFileHere;
}

void TForm1::Button1Click() {
  if (running_) return;
  if (state_.MayConvert()) Daten_Konvert3_00();
  ShowState();
}

void TForm1::Button2Click() { SendMessageW(hwnd(), WM_CLOSE, 0, 0); }

void TForm1::Button3Click() {
  state_.ToggleHelp();
  ShowState();
}

void TForm1::RzFileListBox1Click() {
  state_.Select(RzFileListBox1.SelectedPath());
  ShowState();
}

// The run holds the window: it paints, but takes no input until the run ends;
// the buttons look disabled and the cursor waits.
void TForm1::Daten_Konvert3_00() {
  HWND had_focus = GetFocus();
  running_ = true;
  EnableWindow(hwnd(), FALSE);
  for (HWND b : {Button1, Button2, Button3}) EnableWindow(b, FALSE);
  SetCursor(SystemCursor(kWaitCursor));
  // The first steps wait a moment for a file that another program holds.
  ShowStatusNow(text::kRunStarting);
  progress_.emplace(now_());
  const std::string directory = Utf8FromWide(RzFileListBox1.directory());
  const Outcome outcome = RunAndRecord(conversion_, fs_, {directory, directory}, *this,
                                       "Zaruvaduzedodo8_00 " QNL_VERSION)
                              .outcome;
  // Only a failed run can leave what the next one finishes: a converted one
  // left the whole conversion, and one that changed nothing would have
  // finished it itself. Looking costs a pass over the backup, and the failed
  // run's text, which says where the original is, stays.
  if (Failed(outcome)) OfferToFinishAnInterruptedRun(true);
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

// Gives the window back and carries out a request to quit that came during
// the run, and one to close unless the run failed: its text stays to be read.
void TForm1::FinishRun(HWND had_focus, Outcome outcome) {
  running_ = false;
  progress_.reset();
  EnableWindow(hwnd(), TRUE);
  EnableWindow(Button2, TRUE);
  EnableWindow(Button3, TRUE);
  SetCursor(SystemCursor(kArrowCursor));
  if (had_focus && IsWindowEnabled(had_focus) && IsWindowVisible(had_focus))
    SetFocus(had_focus);
  else if (IsWindowVisible(hwnd()))
    FocusNext(had_focus, false);
  if (quit_pending_) PostQuitMessage(*std::exchange(quit_pending_, std::nullopt));
  if (std::exchange(close_pending_, false) && !Failed(outcome)) Close();
}

void TForm1::ClickWhileDisabled(UINT mouse_message) {
  if (mouse_message != WM_LBUTTONDOWN && mouse_message != WM_NCLBUTTONDOWN) return;
  POINT at{};
  GetCursorPos(&at);
  if (DefWindowProcW(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == HTCLOSE) Close();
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
  if (auto text = progress_->Update(done, total, now_())) SetStatus(*text);
  PumpWhileRunning();
}

// Paints and answers the system; drops keys and clicks, keeps a request to
// quit for the end of the run.
void TForm1::PumpWhileRunning() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit_pending_ = static_cast<int>(msg.wParam);
      return;
    }
    if (!IsUserInput(msg.message)) DispatchMessageW(&msg);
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
  if (code == BN_CLICKED && !IsWindowEnabled(control)) return;
  if (control == Button1 && code == BN_CLICKED) Button1Click();
  if (control == Button2 && code == BN_CLICKED) Button2Click();
  if (control == Button3 && code == BN_CLICKED) Button3Click();
  if (control == RzFileListBox1.hwnd() && code == LBN_SELCHANGE) RzFileListBox1Click();
}

void TForm1::DrawButton(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pressed = item.itemState & ODS_SELECTED;
  const bool disabled = item.itemState & ODS_DISABLED;
  FillRect(dc, &r, panel_brush_.get());
  Brush face = MakeBrush(pressed ? look_.button_pressed : look_.button);
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, look_.button_border));
  auto old_brush = SelectObject(dc, face.get());
  auto old_pen = SelectObject(dc, pen.get());
  RoundRect(dc, r.left, r.top, r.right, r.bottom, Scale(7), Scale(7));
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);

  const std::wstring caption = WindowText(item.hwndItem);
  auto old_font =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? look_.disabled_text : look_.button_text);
  RECT text = r;
  if (pressed) OffsetRect(&text, 1, 1);
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old_font);
  if (item.itemState & ODS_FOCUS) {
    InflateRect(&r, -Scale(4), -Scale(4));
    DrawFocusRect(dc, &r);
  }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item.hwndItem == RzFileListBox1.hwnd())
        RzFileListBox1.Draw(item, look_);
      else if (item.CtlType == ODT_BUTTON)
        DrawButton(item);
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
    case WM_SETCURSOR:
      if (!running_) break;
      if (static_cast<short>(LOWORD(lparam)) == HTERROR) ClickWhileDisabled(HIWORD(lparam));
      SetCursor(SystemCursor(kWaitCursor));
      return TRUE;
    case WM_TIMER:
      if (wparam == kFolderTimer && !running_ &&
          WaitForSingleObject(folder_change_, 0) == WAIT_OBJECT_0) {
        FindNextChangeNotification(folder_change_);
        ReadListAgain();
      }
      return 0;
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
