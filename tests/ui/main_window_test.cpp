// The main window under Wine: what it shows, what its commands do, and the
// conversion it runs.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <cstdlib>
#include <filesystem>

#include "codepage.h"
#include "dpi.h"
#include "fallback_log_folder.h"
#include "records.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "ui_texts.h"
#include "wide_text.h"
#include "window_fixture.h"
#include "window_rules.h"

namespace qnl::ui::testing {
namespace {

using qnl::testing::PlausibleOldFile;
using namespace std::string_literals;

RECT ClientRectOf(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r;
}

// A control's place in its parent's client area.
RECT PlaceOf(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::wstring Status(TForm1& form) { return WindowTest::Text(form.Panel3.hwnd()); }

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Every control's font: face, weight and character height at dpi.
void ExpectFontsAt(TForm1& f, int dpi) {
  const struct {
    HWND control;
    const wchar_t* face;
    int height;
    bool bold;
  } fonts[] = {
      {f.Button1, L"Microsoft Sans Serif", 11, false},
      {f.Button2, L"Microsoft Sans Serif", 11, false},
      {f.Button3, L"Microsoft Sans Serif", 12, false},
      {f.RzFileListBox1.hwnd(), L"Tahoma", 16, false},
      {f.Memo1, L"Tahoma", 13, false},
      {f.Panel3.hwnd(), L"Tahoma", 15, true},
  };
  for (const auto& font : fonts) {
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(font.control, WM_GETFONT, 0, 0)), sizeof lf,
               &lf);
    EXPECT_EQ(std::wstring(lf.lfFaceName), font.face);
    EXPECT_EQ(lf.lfHeight, -MulDiv(font.height, dpi, 96)) << font.face;
    EXPECT_EQ(lf.lfWeight >= FW_BOLD, font.bold) << font.face;
  }
  // Memo2, never shown, measures its text fastest with the system font.
  EXPECT_EQ(SendMessageW(f.Memo2, WM_GETFONT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(f.RzFileListBox1.hwnd(), LB_GETITEMHEIGHT, 0, 0), MulDiv(18, dpi, 96));
}

using MainWindowTest = WindowTest;

// In the data file's folder; without one the status says where the program is
// (WithoutADataFileTheStatusSaysWhereTheProgramIs).
TEST_F(MainWindowTest, StartsWithHelpTextAndConvertDisabled) {
  Write("quirnel.qnl", PlausibleOldFile(3));
  TForm1& f = Open();
  EXPECT_EQ(Text(f.hwnd()), text::kCaption);
  EXPECT_TRUE(Visible(f.Memo1));
  EXPECT_FALSE(Visible(f.RzFileListBox1.hwnd()));
  EXPECT_FALSE(Visible(f.Memo2));
  EXPECT_EQ(Text(f.Memo2), L"Memo2");
  EXPECT_FALSE(Enabled(f.Button1));
  EXPECT_EQ(Text(f.Button1), L"Konvertieren");
  EXPECT_EQ(Text(f.Button2), L"Beenden");
  EXPECT_EQ(Text(f.Button3), L"Zur\u00fcck");
  EXPECT_EQ(Status(f), L"Machen Sie bitte zuerst eine Datensicherung.");
  EXPECT_EQ(Text(f.Memo1), text::HelpText());
  EXPECT_EQ(SendMessageW(f.Memo1, EM_GETLINECOUNT, 0, 0) >= 22, true);
  EXPECT_FALSE(GetWindowLongW(f.Memo1, GWL_STYLE) & ES_READONLY);
}

TEST_F(MainWindowTest, WindowAndControlsHaveTheirPlacesAndFonts) {
  TForm1& f = Open();
  RECT client = ClientRectOf(f.hwnd());
  EXPECT_EQ(client.right, 435);
  EXPECT_EQ(client.bottom, 297);
  // In the middle of its screen's work area, clear of the taskbar.
  RECT outer{};
  GetWindowRect(f.hwnd(), &outer);
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  GetMonitorInfoW(MonitorFromWindow(f.hwnd(), MONITOR_DEFAULTTONEAREST), &screen);
  const LONG off_x = (outer.left + outer.right) - (screen.rcWork.left + screen.rcWork.right);
  const LONG off_y = (outer.top + outer.bottom) - (screen.rcWork.top + screen.rcWork.bottom);
  EXPECT_LE(std::abs(off_x), 2);  // twice the distance of the centres
  EXPECT_LE(std::abs(off_y), 2);
  const LONG style = GetWindowLongW(f.hwnd(), GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);

  const struct {
    HWND control;
    RECT place;
  } places[] = {
      {f.Panel1.hwnd(), {0, 247, 435, 297}},
      {f.Panel2.hwnd(), {0, 0, 435, 247}},
      {f.Memo1, {1, 1, 434, 246}},
      {f.Memo2, {1, 1, 1, 1}},  // never shown; 0 x 0 for the staging
      {f.RzFileListBox1.hwnd(), {1, 1, 434, 246}},
      {f.Panel3.hwnd(), {1, 216, 434, 246}},
  };
  for (const auto& p : places) {
    RECT got = PlaceOf(p.control);
    EXPECT_TRUE(EqualRect(&got, &p.place)) << Text(p.control).size() << ": " << Describe(got);
  }
  for (HWND button : {f.Button1, f.Button2, f.Button3}) {
    RECT got = PlaceOf(button);
    EXPECT_EQ(got.top, 8);
    EXPECT_EQ(got.right - got.left, 100);
    EXPECT_EQ(got.bottom - got.top, 35);
  }
  ExpectFontsAt(f, 96);
}

// A window moved to a screen of another DPI is laid out again from the 96-DPI
// figures: a control that kept the DPI of its creation would clip Button3 or
// leave its old font, and a status line placed from scaled figures instead of
// from Panel2's bevel leaves a seam at 144 DPI. Each step comes from another
// DPI, and the last one returns to the start.
TEST_F(MainWindowTest, ADpiChangeLaysOutTheWholeFormAgain) {
  TForm1& f = Open();
  const DWORD style = static_cast<DWORD>(GetWindowLongW(f.hwnd(), GWL_STYLE));
  for (int dpi : {120, 144, 192, 96}) {
    SCOPED_TRACE(dpi);
    auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    RECT outer{};
    GetWindowRect(f.hwnd(), &outer);
    RECT suggested = FrameAround({0, 0, scaled(435), scaled(297)}, style, 0, dpi);
    OffsetRect(&suggested, outer.left - suggested.left, outer.top - suggested.top);
    SendMessageW(f.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    Pump();

    GetWindowRect(f.hwnd(), &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested)) << Describe(outer);
    const RECT client = ClientRectOf(f.hwnd());
    const int top_height = client.bottom - scaled(50);
    const RECT inside_bevel{1, 1, client.right - 1, top_height - 1};
    const ButtonLefts lefts =
        PlaceButtons(outer.right - outer.left, scaled(100), scaled(100), scaled(100));
    auto button_at = [&](int left) {
      return RECT{left, scaled(8), left + scaled(100), scaled(8) + scaled(35)};
    };
    const struct {
      HWND control;
      RECT place;
    } places[] = {
        {f.Panel1.hwnd(), {0, top_height, client.right, client.bottom}},
        {f.Button1, button_at(lefts.button1)},
        {f.Button2, button_at(lefts.button2)},
        {f.Button3, button_at(lefts.button3)},
        {f.Panel2.hwnd(), {0, 0, client.right, top_height}},
        {f.Memo2, {1, 1, 1, 1}},  // never shown; 0 x 0 for the staging
        {f.RzFileListBox1.hwnd(), inside_bevel},
        {f.Memo1, inside_bevel},
        {f.Panel3.hwnd(),
         {1, inside_bevel.bottom - scaled(30), inside_bevel.right, inside_bevel.bottom}},
    };
    for (const auto& p : places) {
      RECT got = PlaceOf(p.control);
      EXPECT_TRUE(EqualRect(&got, &p.place)) << Text(p.control).size() << ": " << Describe(got);
    }
    EXPECT_LE(PlaceOf(f.Button3).right, client.right);
    ExpectFontsAt(f, dpi);
  }
}

// Dragged as small as it goes, at each DPI, the window still shows the
// buttons and the status line whole. Before, it could be dragged smaller than
// them.
// The caption and the taskbar show the images drawn for their sizes at the
// window's DPI, not the 32-pixel one scaled; the icon has images for each.
TEST_F(MainWindowTest, TheWindowsIconsAreThoseDrawnForItsDpi) {
  auto width = [](HWND window, WPARAM which) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return static_cast<int>(bitmap.bmWidth);
  };
  TForm1& f = Open();
  EXPECT_EQ(width(f.hwnd(), ICON_SMALL), 16);
  EXPECT_EQ(width(f.hwnd(), ICON_BIG), 32);
  for (int dpi : {120, 144, 192, 96}) {
    SCOPED_TRACE(dpi);
    MoveToDpi(f.hwnd(), dpi);
    Pump();
    EXPECT_EQ(width(f.hwnd(), ICON_SMALL), MulDiv(16, dpi, 96));
    EXPECT_EQ(width(f.hwnd(), ICON_BIG), MulDiv(32, dpi, 96));
  }
}

TEST_F(MainWindowTest, TheWindowKeepsTheButtonsAndTheStatusLineWhole) {
  TForm1& f = Open();
  auto inside = [](HWND control, HWND parent, int bevel) {
    RECT r{}, area{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    GetClientRect(parent, &area);
    InflateRect(&area, -bevel, -bevel);
    RECT both{};
    IntersectRect(&both, &r, &area);
    return EqualRect(&both, &r) != 0;
  };
  for (int dpi : {96, 144, 192, 120}) {
    SCOPED_TRACE(dpi);
    MoveToDpi(f.hwnd(), dpi);
    Pump();
    MINMAXINFO limits{};
    SendMessageW(f.hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The user drags the frame far smaller; Windows keeps to the limit.
    RECT outer{};
    GetWindowRect(f.hwnd(), &outer);
    SetWindowPos(f.hwnd(), nullptr, 0, 0, limits.ptMinTrackSize.x / 3, limits.ptMinTrackSize.y / 3,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    GetWindowRect(f.hwnd(), &outer);
    EXPECT_EQ(outer.right - outer.left, limits.ptMinTrackSize.x);
    EXPECT_EQ(outer.bottom - outer.top, limits.ptMinTrackSize.y);
    for (HWND b : {f.Button1, f.Button2, f.Button3}) EXPECT_TRUE(inside(b, f.Panel1.hwnd(), 2));
    EXPECT_TRUE(inside(f.Panel3.hwnd(), f.Panel2.hwnd(), 1));
    EXPECT_TRUE(inside(f.Panel1.hwnd(), f.hwnd(), 0));
    EXPECT_TRUE(inside(f.Panel2.hwnd(), f.hwnd(), 0));
    // Not more than that: one pixel less would cut the status line.
    RECT status{};
    GetWindowRect(f.Panel3.hwnd(), &status);
    MapWindowPoints(nullptr, f.hwnd(), reinterpret_cast<POINT*>(&status), 2);
    const RECT client = ClientRectOf(f.hwnd());
    EXPECT_EQ(client.right, status.right + 1);
    EXPECT_EQ(client.bottom, status.bottom + 1 + MulDiv(50, dpi, 96));
  }
}

// The text of the status line's tooltip.
std::wstring StatusTip(TForm1& f) {
  HWND tip = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM found) CALLBACK -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        if (std::wstring(name) != TOOLTIPS_CLASSW) return TRUE;
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tip));
  EXPECT_TRUE(tip) << "no tooltip";
  if (!tip) return L"";
  wchar_t text[2048] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = f.hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(f.Panel3.hwnd());
  tool.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, 2048, reinterpret_cast<LPARAM>(&tool));
  return text;
}

// Support's first question is "which folder?": the status line's tooltip
// names the folder the window works in with its full, long path, whatever the
// status says.
TEST_F(MainWindowTest, TheStatusLinesTooltipNamesTheFolder) {
  TForm1& f = Open();
  const std::wstring text = StatusTip(f);
  wchar_t folder[1024] = {};
  GetLongPathNameW(std::filesystem::current_path().wstring().c_str(), folder, 1024);
  EXPECT_EQ(text, std::wstring(L"Ordner: ") + folder);
  EXPECT_EQ(Status(f), text::kStartedFromZip) << "the status keeps its own text";
}

// A folder that takes no log, here for a folder under the log's name: the
// run's block goes to the user's own folder, and the tooltip says where under
// the folder's line; a run whose log went to the folder again says nothing.
TEST_F(MainWindowTest, TheTooltipTellsWhereTheLogWentWhenTheFolderTookNone) {
  Write("quirnel.qnl", PlausibleOldFile(3));
  std::filesystem::create_directory(std::filesystem::u8path(dir_ / "quirnel-konverter.log"));
  TForm1& f = Open();
  const std::wstring folder_only = StatusTip(f);
  Click(f.Button3);
  ClickEntry(L"quirnel.qnl");
  Click(f.Button1);
  ASSERT_EQ(Status(f), L"Datei wurde konvertiert");
  const std::string fallback_log = FallbackLogDirectory() + "\\quirnel-konverter.log";
  EXPECT_EQ(StatusTip(f), folder_only +
                              L"\r\nProtokoll: im Datenordner nicht m\u00f6glich, steht in " +
                              WideFromUtf8(fallback_log));
  const std::string log = qnl::testing::ReadBytes(fallback_log);
  EXPECT_NE(log.find("\r\nStatuszeile: Datei wurde konvertiert\r\n"), std::string::npos);
  EXPECT_NE(log.find("Ordner: " + Utf8FromWide(f.RzFileListBox1.directory()) + "\r\n"),
            std::string::npos);

  std::filesystem::remove(std::filesystem::u8path(dir_ / "quirnel-konverter.log"));
  ClickEntry(L"quirnel.qnl");
  Click(f.Button1);
  EXPECT_EQ(StatusTip(f), folder_only);
}

// The status line lies over the lower edge of the help text and of the list.
TEST_F(MainWindowTest, StatusLineLiesAboveWhatFillsThePanel) {
  TForm1& f = Open();
  const POINT in_status{20, 230};
  EXPECT_EQ(ChildWindowFromPointEx(f.Panel2.hwnd(), in_status, CWP_SKIPINVISIBLE), f.Panel3.hwnd());
  Click(f.Button3);
  EXPECT_EQ(ChildWindowFromPointEx(f.Panel2.hwnd(), in_status, CWP_SKIPINVISIBLE), f.Panel3.hwnd());
  EXPECT_EQ(ChildWindowFromPointEx(f.Panel2.hwnd(), POINT{20, 20}, CWP_SKIPINVISIBLE),
            f.RzFileListBox1.hwnd());
}

TEST_F(MainWindowTest, ButtonsArePlacedAroundTheMiddleOnceOnly) {
  TForm1& f = Open();
  RECT outer{};
  GetWindowRect(f.hwnd(), &outer);
  const int middle = (outer.right - outer.left) / 2;
  EXPECT_EQ(PlaceOf(f.Button1).left, middle - 165);
  EXPECT_EQ(PlaceOf(f.Button2).left, middle - 60);
  EXPECT_EQ(PlaceOf(f.Button3).left, middle + 45);

  // Resizing moves the panels, never the buttons, the status line or Memo2.
  const RECT before[] = {PlaceOf(f.Button1), PlaceOf(f.Button2), PlaceOf(f.Button3),
                         PlaceOf(f.Panel3.hwnd()), PlaceOf(f.Memo2)};
  SetWindowPos(f.hwnd(), nullptr, 0, 0, outer.right - outer.left + 200,
               outer.bottom - outer.top + 100, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  const RECT after[] = {PlaceOf(f.Button1), PlaceOf(f.Button2), PlaceOf(f.Button3),
                        PlaceOf(f.Panel3.hwnd()), PlaceOf(f.Memo2)};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(EqualRect(&before[i], &after[i])) << i;
  const RECT client = ClientRectOf(f.hwnd());
  const RECT panel1 = PlaceOf(f.Panel1.hwnd());
  EXPECT_EQ(panel1.top, client.bottom - 50);
  EXPECT_EQ(panel1.right, client.right);
  const RECT memo = PlaceOf(f.Memo1);
  EXPECT_EQ(memo.right, client.right - 1);
  EXPECT_EQ(memo.bottom, client.bottom - 51);
}

TEST_F(MainWindowTest, TwoClicksOnButton3ReturnToTheStart) {
  TForm1& f = Open();
  Click(f.Button3);
  EXPECT_TRUE(Visible(f.RzFileListBox1.hwnd()));
  EXPECT_FALSE(Visible(f.Memo1));
  EXPECT_EQ(Text(f.Button3), L"Hilfe");
  Click(f.Button3);
  EXPECT_FALSE(Visible(f.RzFileListBox1.hwnd()));
  EXPECT_TRUE(Visible(f.Memo1));
  EXPECT_EQ(Text(f.Button3), L"Zur\u00fcck");
  EXPECT_FALSE(Enabled(f.Button1));
}

TEST_F(MainWindowTest, ListsDataFilesOnlySortedWithoutRegardToCase) {
  for (const char* name : {"quirnel.qnl", "Zeta.xqnl", "archiv.qnl", "B.QNL", "quirnel.qnb",
                           "notizen.txt", "alt.qnl.bak", ".versteckt.qnl"})
    Write(name, "x");
  std::filesystem::create_directory(std::filesystem::u8path(dir_ / "ordner.qnl"));
  Write("system.qnl", "x");
  Write("hidden.qnl", "x");
  const std::wstring system = std::filesystem::u8path(dir_ / "system.qnl").wstring();
  const std::wstring hidden = std::filesystem::u8path(dir_ / "hidden.qnl").wstring();
  SetFileAttributesW(system.c_str(), FILE_ATTRIBUTE_SYSTEM);
  SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
  std::vector<std::wstring> expected = {L"archiv.qnl", L"B.QNL", L"quirnel.qnl", L"Zeta.xqnl"};
  // Where the file system keeps no such attributes, the file is a plain one.
  if (!(GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN))
    expected.insert(expected.begin() + 1, L"hidden.qnl");
  if (!(GetFileAttributesW(system.c_str()) & FILE_ATTRIBUTE_SYSTEM))
    expected.emplace_back(L"system.qnl");

  TForm1& f = Open();
  EXPECT_EQ(ListEntries(), expected);
  // Read once: a file made later does not appear.
  Write("neu.qnl", "x");
  Click(f.Button3);
  EXPECT_EQ(ListEntries(), expected);
}

TEST_F(MainWindowTest, DirectoryWithoutDataFilesShowsAnEmptyList) {
  Write("notizen.txt", "x");
  Write("quirnel.qnb", "x");
  std::filesystem::create_directory(std::filesystem::u8path(dir_ / "ordner.qnl"));
  TForm1& f = Open();
  Click(f.Button3);
  EXPECT_TRUE(Visible(f.RzFileListBox1.hwnd()));
  EXPECT_TRUE(ListEntries().empty());
  SendMessageW(f.RzFileListBox1.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  SendMessageW(f.RzFileListBox1.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  Pump();
  EXPECT_FALSE(Enabled(f.Button1));
  // The tests' folders lie in the temporary folder, as a program's that
  // Windows started from inside a zip.
  EXPECT_EQ(Status(f), text::kStartedFromZip);
}

// Started where the list shows no data file, the status says so and what to
// do: the program lies in the wrong folder, or in the temporary folder where
// Windows runs a program opened inside a zip.
TEST_F(MainWindowTest, WithoutADataFileTheStatusSaysWhereTheProgramIs) {
  Write("archiv.qnl", PlausibleOldFile(3, 2));
  wchar_t saved[MAX_PATH] = {};
  const bool had_tmp = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH) > 0;
  const struct {
    const wchar_t* tmp;  // nullptr: as the test found it
    const wchar_t* status;
  } cases[] = {{nullptr, text::kStartedFromZip}, {L"C:\\windows", text::kNoDataFileHere}};
  for (const auto& c : cases) {
    if (c.tmp) SetEnvironmentVariableW(L"TMP", c.tmp);
    TForm1& f = Open();
    EXPECT_EQ(Status(f), c.status);
    EXPECT_FALSE(Enabled(f.Button1));
    SetEnvironmentVariableW(L"TMP", had_tmp ? saved : nullptr);
  }
  // With the data file there, the start asks for the backup as always.
  Write("quirnel.qnl", PlausibleOldFile(3));
  EXPECT_EQ(Status(Open()), text::kStartStatus);
}

// The list follows the folder, on its change notification and when the window
// is activated, and keeps the selection while its file is there: a user who
// fixes the folder selects again and converts without a restart.
TEST_F(MainWindowTest, TheListFollowsTheFolderAndKeepsTheSelection) {
  Write("archiv.qnl", PlausibleOldFile(3, 2));
  TForm1& f = Open();
  Click(f.Button3);
  EXPECT_EQ(Status(f), text::kStartedFromZip);

  Write("quirnel.qnl", PlausibleOldFile(10));
  for (int waited = 0; ListEntries().size() < 2 && waited < 5000; waited += 50) {
    Sleep(50);
    Pump();
  }
  EXPECT_EQ(ListEntries(), (std::vector<std::wstring>{L"archiv.qnl", L"quirnel.qnl"}))
      << "the folder's change was not noticed";
  EXPECT_EQ(Status(f), text::kStartStatus);

  ClickEntry(L"quirnel.qnl");
  Write("beleg.qnl", PlausibleOldFile(3, 3));
  SendMessageW(f.hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(ListEntries(),
            (std::vector<std::wstring>{L"archiv.qnl", L"beleg.qnl", L"quirnel.qnl"}));
  EXPECT_TRUE(f.RzFileListBox1.SelectedPath().ends_with(L"quirnel.qnl"));
  EXPECT_EQ(Status(f), L"quirnel.qnl");
  EXPECT_TRUE(Enabled(f.Button1));

  // The selected file goes: so do the selection and Konvertieren.
  std::filesystem::rename(std::filesystem::u8path(dir_ / "quirnel.qnl"),
                          std::filesystem::u8path(dir_ / "quirnel.alt"));
  SendMessageW(f.hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(ListEntries(), (std::vector<std::wstring>{L"archiv.qnl", L"beleg.qnl"}));
  EXPECT_EQ(f.RzFileListBox1.SelectedPath(), L"");
  EXPECT_FALSE(Enabled(f.Button1));
  EXPECT_EQ(Status(f), text::kStartedFromZip);

  // Back under its name, it is selected and converted without a restart.
  std::filesystem::rename(std::filesystem::u8path(dir_ / "quirnel.alt"),
                          std::filesystem::u8path(dir_ / "quirnel.qnl"));
  SendMessageW(f.hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  ClickEntry(L"quirnel.qnl");
  Click(f.Button1);
  EXPECT_EQ(Status(f), L"Datei wurde konvertiert");
  EXPECT_EQ(File("quirnel.qnl").size(), 10u * Satz8_00::kSize);
}

// A run's text stays when the list is read again, even where the run left no
// data file to list.
TEST_F(MainWindowTest, ReadingTheListAgainKeepsARunsText) {
  Write("quirnel.qnl", "not an old data file, not a multiple of 184 bytes");
  TForm1& f = Open();
  Click(f.Button3);
  ClickEntry(L"quirnel.qnl");
  Click(f.Button1);
  const std::wstring refusal = Status(f);
  ASSERT_TRUE(refusal.starts_with(L"Nichts ge\u00e4ndert")) << refusal;
  std::filesystem::remove(std::filesystem::u8path(dir_ / "quirnel.qnl"));
  SendMessageW(f.hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_TRUE(ListEntries().empty());
  EXPECT_EQ(Status(f), refusal);
}

// The help text's last line, scrolled to the end, lies above the status line
// that covers the lower edge of Memo1.
TEST_F(MainWindowTest, TheHelpTextEndsAboveTheStatusLine) {
  TForm1& f = Open();
  SendMessageW(f.Memo1, WM_VSCROLL, SB_BOTTOM, 0);
  Pump();
  RECT status{};
  GetWindowRect(f.Panel3.hwnd(), &status);
  MapWindowPoints(nullptr, f.Memo1, reinterpret_cast<POINT*>(&status), 2);
  const auto last = static_cast<WPARAM>(GetWindowTextLengthW(f.Memo1) - 1);
  const LRESULT at = SendMessageW(f.Memo1, EM_POSFROMCHAR, last, 0);
  TEXTMETRICW metrics{};
  HDC dc = GetDC(f.Memo1);
  auto old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(f.Memo1, WM_GETFONT, 0, 0)));
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(f.Memo1, dc);
  EXPECT_LE(static_cast<short>(HIWORD(at)) + metrics.tmHeight, status.top);
  EXPECT_GE(static_cast<short>(HIWORD(at)), 0) << "the last line is scrolled into view";
}

TEST_F(MainWindowTest, SelectionShowsBareNameAndConvertConvertsIt) {
  const std::string original = PlausibleOldFile(300, 7);
  Write("quirnel.qnl", original);
  Write("archiv.qnl", PlausibleOldFile(3, 2));
  TForm1& f = Open();
  Click(f.Button3);
  ClickEntry(L"quirnel.qnl");
  EXPECT_EQ(Status(f), L"quirnel.qnl");
  EXPECT_TRUE(Enabled(f.Button1));

  Click(f.Button1);
  EXPECT_EQ(Status(f), L"Datei wurde konvertiert");
  EXPECT_FALSE(Enabled(f.Button1));
  EXPECT_TRUE(IsWindowEnabled(f.hwnd()));
  EXPECT_EQ(File("quirnel.qnb"), original);
  EXPECT_EQ(File("quirnel.qnl").size(), 300u * Satz8_00::kSize);

  // The next selection enables the button again.
  ClickEntry(L"archiv.qnl");
  EXPECT_TRUE(Enabled(f.Button1));
  EXPECT_EQ(Status(f), L"archiv.qnl");
}

// After a refusal the data file is still selected and "Konvertieren" grey; a
// click or Space on that entry selects it again, as the guide says, also
// where the list box reports no change of selection for it.
TEST_F(MainWindowTest, PressingTheSelectedEntryAgainEnablesConvert) {
  for (bool space : {false, true}) {
    SCOPED_TRACE(space ? "Space" : "mouse");
    Write("quirnel.qnl", "not an old data file, not a multiple of 184 bytes");
    TForm1& f = Open();
    Click(f.Button3);
    ClickEntry(L"quirnel.qnl");
    Click(f.Button1);
    ASSERT_TRUE(Status(f).starts_with(L"Nichts ge\u00e4ndert"));
    ASSERT_FALSE(Enabled(f.Button1));
    ASSERT_EQ(f.RzFileListBox1.SelectedPath(), f.RzFileListBox1.directory() + L"\\quirnel.qnl");
    if (space) {
      SetFocus(f.RzFileListBox1.hwnd());
      Key(VK_SPACE);
    } else {
      ClickEntry(L"quirnel.qnl");
    }
    EXPECT_TRUE(Enabled(f.Button1));
    EXPECT_EQ(Status(f), L"quirnel.qnl");
  }
}

// Old files that a stricter check once refused convert in the window too.
TEST_F(MainWindowTest, UnusualOldFilesConvert) {
  for (const auto& unusual : qnl::testing::UnusualOldFiles()) {
    SCOPED_TRACE(unusual.name);
    std::filesystem::remove(std::filesystem::u8path(dir_ / "quirnel.qnb"));
    Write("quirnel.qnl", unusual.bytes);
    TForm1& f = Open();
    Click(f.Button3);
    ClickEntry(L"quirnel.qnl");
    Click(f.Button1);
    EXPECT_EQ(Status(f), L"Datei wurde konvertiert");
    EXPECT_EQ(File("quirnel.qnb"), unusual.bytes);
    EXPECT_TRUE(File("quirnel.qnl") == qnl::testing::ReferenceConversion(unusual.bytes));
  }
}

// A run stopped between its two renames leaves no quirnel.qnl to select, and
// perhaps its whole new file as quirnel.neu; the window offers to finish it,
// and Konvertieren does.
TEST_F(MainWindowTest, AnInterruptedRunIsOfferedAtStartAndFinished) {
  const std::string original = PlausibleOldFile(40, 5);
  Write("quirnel.qnb", original);
  Write("quirnel.neu", qnl::testing::ReferenceConversion(original).substr(0, 70000));
  TForm1& f = Open();
  EXPECT_EQ(Status(f), text::kInterruptedRunFound);
  EXPECT_TRUE(Enabled(f.Button1));
  Click(f.Button3);
  EXPECT_TRUE(ListEntries().empty());
  Click(f.Button1);
  EXPECT_EQ(Status(f), L"Datei wurde konvertiert");
  EXPECT_FALSE(Enabled(f.Button1));
  EXPECT_EQ(File("quirnel.qnb"), original);
  EXPECT_TRUE(File("quirnel.qnl") == qnl::testing::ReferenceConversion(original));
  EXPECT_FALSE(Has("quirnel.neu"));
}

// Regression: a version-8 file with its last records deleted, beside the
// original, was offered as an interrupted run, and Konvertieren rebuilt it from
// the backup. Version 8 beside the backup is a finished run.
TEST_F(MainWindowTest, WorkInVersion8IsNeverOfferedAsAnInterruptedRun) {
  const std::string original = PlausibleOldFile(40, 5);
  const std::string worked = qnl::testing::ReferenceConversion(original).substr(0, 30 * 11824);
  Write("quirnel.qnb", original);
  Write("quirnel.qnl", worked);
  TForm1& f = Open();
  EXPECT_EQ(Status(f), text::kStartStatus);
  Click(f.Button3);
  ClickEntry(L"quirnel.qnl");
  Click(f.Button1);
  EXPECT_EQ(Status(f), L"Nicht n\u00f6tig: Bereits konvertiert, Original in quirnel.qnb.");
  EXPECT_TRUE(File("quirnel.qnl") == worked);
  EXPECT_EQ(File("quirnel.qnb"), original);
}

TEST_F(MainWindowTest, ConvertOnAnotherSelectionChangesNoFile) {
  const std::string data = PlausibleOldFile(20, 7), other = PlausibleOldFile(5, 3);
  Write("quirnel.qnl", data);
  Write("archiv.qnl", other);
  TForm1& f = Open();
  Click(f.Button3);
  ClickEntry(L"archiv.qnl");
  EXPECT_EQ(Status(f), L"archiv.qnl");
  Click(f.Button1);
  EXPECT_EQ(Status(f), L"Nur quirnel.qnl kann konvertiert werden.");
  EXPECT_FALSE(Enabled(f.Button1));
  EXPECT_EQ(File("quirnel.qnl"), data);
  EXPECT_EQ(File("archiv.qnl"), other);
  EXPECT_FALSE(Has("quirnel.qnb"));
}

TEST_F(MainWindowTest, SelectionOfNothingLeavesStatusEmptyAndConvertsNothing) {
  const std::string data = PlausibleOldFile(20, 7);
  Write("quirnel.qnl", data);
  TForm1& f = Open();
  Click(f.Button3);
  SendMessageW(f.RzFileListBox1.hwnd(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  f.RzFileListBox1Click();
  EXPECT_EQ(Status(f), L"");
  EXPECT_TRUE(Enabled(f.Button1));
  Click(f.Button1);
  EXPECT_EQ(Status(f), text::kNothingSelected);
  EXPECT_FALSE(Enabled(f.Button1));
  EXPECT_EQ(File("quirnel.qnl"), data);
}

// Each code point the code page yields must come back unchanged, or the notes
// of a record would change on their way through the control.
TEST_F(MainWindowTest, Memo2GivesBackEveryCodePointOfTheCodePage) {
  TForm1& f = Open();
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  const std::u16string all = DecodeWindows1252(bytes);
  EXPECT_EQ(f.StageNotes(all), all);
  for (char16_t c : all) {
    const std::u16string one(1, c), framed = u"a" + one + u"b";
    EXPECT_EQ(f.StageNotes(one), one) << int(c);
    EXPECT_EQ(f.StageNotes(framed), framed) << int(c);
  }
  EXPECT_EQ(f.StageNotes(u"\r\n\r\n"), u"\r\n\r\n");
  EXPECT_EQ(f.StageNotes(u"ab\0cd"s), u"ab");
  EXPECT_EQ(f.StageNotes(u""), u"");
  EXPECT_FALSE(Visible(f.Memo2));
}

TEST_F(MainWindowTest, KeyboardMovesInTheWindowsOrderAndEnterPresses) {
  TForm1& f = Open();
  EXPECT_EQ(GetFocus(), f.Button2);  // Button1 is disabled
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), f.Button3);
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), f.Memo1);
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), f.Button2);
  Key(VK_TAB, true);
  EXPECT_EQ(GetFocus(), f.Memo1);
  Key(VK_TAB, true);
  EXPECT_EQ(GetFocus(), f.Button3);
  Key(VK_RETURN);
  EXPECT_TRUE(Visible(f.RzFileListBox1.hwnd()));
  EXPECT_EQ(GetFocus(), f.Button3);
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), f.RzFileListBox1.hwnd());
}

TEST_F(MainWindowTest, ClosingByFrameOrBeendenEndsTheProgram) {
  for (bool by_frame : {false, true}) {
    TForm1& f = Open();
    HWND window = f.hwnd();
    if (by_frame)
      SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    else
      Click(f.Button2);
    Pump();
    EXPECT_FALSE(IsWindow(window)) << by_frame;
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << by_frame;
  }
}

}  // namespace
}  // namespace qnl::ui::testing
