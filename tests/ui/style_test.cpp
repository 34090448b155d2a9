// The visual style: found by name in the program's resources and painted, or
// reported missing with the standard look taken instead.
#include <gtest/gtest.h>

#include <vector>

#include "application.h"
#include "look.h"
#include "win32_handle.h"
#include "painted.h"
#include "ui_texts.h"
#include "window_fixture.h"

namespace qnl::ui::testing {
namespace {

COLORREF PaintedAt(HWND panel, POINT at) { return Painted(panel).At(at.x, at.y); }

LONG ButtonKind(HWND button) { return GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK; }

using StyleTest = WindowTest;

TEST_F(StyleTest, TheProgramsStyleIsFoundByNameAndPainted) {
  int reports = 0;
  const Palette look = ApplyStyle(L"Lavender Classico", [&](const std::wstring&) { ++reports; });
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(look.draws_buttons);
  EXPECT_EQ(look.panel, RGB(0xD3, 0xC8, 0xEC));
  EXPECT_EQ(look.window, RGB(0xEA, 0xE5, 0xF5));
  // Resource names are matched without regard to case.
  EXPECT_EQ(ApplyStyle(L"LAVENDER CLASSICO", [&](const std::wstring&) { ++reports; }).panel,
            look.panel);
  EXPECT_EQ(reports, 0);

  TForm1& f = Open(look);
  EXPECT_EQ(PaintedAt(f.Panel1.hwnd(), {5, 25}), look.panel);
  EXPECT_EQ(PaintedAt(f.Panel1.hwnd(), {0, 0}), look.bevel_light);
  EXPECT_EQ(PaintedAt(f.Panel1.hwnd(), {1, 1}), look.bevel_dark);  // the lowered inner bevel
  EXPECT_EQ(PaintedAt(f.Panel3.hwnd(), {3, 3}), look.window);
  for (HWND b : {f.Button1, f.Button2, f.Button3}) EXPECT_EQ(ButtonKind(b), BS_OWNERDRAW);
}

TEST_F(StyleTest, AnAbsentStyleIsReportedAndTheStandardLookTaken) {
  std::vector<std::wstring> reports;
  const Palette look =
      ApplyStyle(L"Lavender Moderno", [&](const std::wstring& text) { reports.push_back(text); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], L"Stil 'Lavender Moderno' nicht gefunden");
  EXPECT_FALSE(look.draws_buttons);
  EXPECT_EQ(look.window, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(look.panel, GetSysColor(COLOR_INACTIVECAPTION));

  // The window still works in the standard look, with the system's buttons.
  TForm1& f = Open(look);
  EXPECT_EQ(PaintedAt(f.Panel1.hwnd(), {5, 25}), GetSysColor(COLOR_INACTIVECAPTION));
  for (HWND b : {f.Button1, f.Button2, f.Button3}) EXPECT_EQ(ButtonKind(b), BS_PUSHBUTTON);
  Click(f.Button3);
  EXPECT_EQ(Text(f.Button3), L"Hilfe");
}

// Under a high-contrast scheme the window takes the system's colours and
// buttons: the style would override the scheme the user needs.
TEST_F(StyleTest, AHighContrastSchemeGetsTheSystemsColours) {
  int reports = 0;
  auto report = [&](const std::wstring&) { ++reports; };
  const Palette style = ApplyStyle(L"Lavender Classico", report);
  const Palette contrast = ProgramLook(true, style);
  EXPECT_FALSE(contrast.draws_buttons);
  EXPECT_EQ(contrast.window, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(contrast.text, GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(contrast.field_text, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_TRUE(ProgramLook(false, style).draws_buttons);
  EXPECT_EQ(reports, 0);

  // The scheme as the system reports it, where it lets a program switch it.
  HIGHCONTRASTW before{};
  before.cbSize = sizeof before;
  SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof before, &before, 0);
  HIGHCONTRASTW on = before;
  on.dwFlags |= HCF_HIGHCONTRASTON;
  if (!SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof on, &on, 0))
    GTEST_SKIP() << "the system does not switch to high contrast here";
  const bool seen = HighContrastOn();
  SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof before, &before, 0);
  EXPECT_TRUE(seen);
  EXPECT_EQ(HighContrastOn(), (before.dwFlags & HCF_HIGHCONTRASTON) != 0);
}

// Switched while the window is open, high contrast takes the window to the
// system's colours and buttons, and back to the style; a change of the
// system's colours under the standard look is painted at once. Before, the
// window kept the look of its start until a restart.
TEST_F(StyleTest, TheWindowFollowsASwitchOfHighContrastAndTheSystemsColours) {
  bool high_contrast = false;
  high_contrast_ = [&] { return high_contrast; };
  const Palette style = ApplyStyle(L"Lavender Classico", [](const std::wstring&) {});
  TForm1& f = Open(style);
  for (bool on : {true, false, true}) {
    SCOPED_TRACE(on);
    high_contrast = on;
    // Windows tells every window of a switch this way.
    SendMessageW(f.hwnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Pump();
    EXPECT_EQ(PaintedAt(f.Panel1.hwnd(), {5, 25}),
              on ? GetSysColor(COLOR_INACTIVECAPTION) : style.panel);
    EXPECT_EQ(PaintedAt(f.Panel3.hwnd(), {3, 3}), on ? GetSysColor(COLOR_BTNFACE) : style.window);
    for (HWND b : {f.Button1, f.Button2, f.Button3})
      EXPECT_EQ(ButtonKind(b), on ? BS_PUSHBUTTON : BS_OWNERDRAW);
  }

  // Under high contrast the user may pick another scheme: the new colours.
  const int element = COLOR_INACTIVECAPTION;
  const COLORREF before = GetSysColor(element), changed = RGB(0x12, 0x34, 0x56);
  ASSERT_TRUE(SetSysColors(1, &element, &changed));
  SendMessageW(f.hwnd(), WM_SYSCOLORCHANGE, 0, 0);
  Pump();
  const COLORREF painted = PaintedAt(f.Panel1.hwnd(), {5, 25});
  SetSysColors(1, &element, &before);
  EXPECT_EQ(painted, changed);
}

// The program's own error box, as the user sees it.
TEST(StyleErrorBoxTest, ShowsTheTextInAnErrorBox) {
  struct Seen {
    std::wstring caption, text;
  } seen;
  const win32::OwnedHandle thread(CreateThread(
      nullptr, 0,
      [](void* param) CALLBACK -> DWORD {
        auto* s = static_cast<Seen*>(param);
        for (int i = 0; i < 200; ++i) {
          if (HWND box = FindWindowW(L"#32770", L"Zaruvaduzedodo8_00")) {
            wchar_t buffer[256] = {};
            GetWindowTextW(box, buffer, 256);
            s->caption = buffer;
            EnumChildWindows(
                box,
                [](HWND child, LPARAM p) CALLBACK -> BOOL {
                  wchar_t b[256] = {};
                  GetWindowTextW(child, b, 256);
                  if (std::wstring(b).find(L"Stil") == 0) reinterpret_cast<Seen*>(p)->text = b;
                  return TRUE;
                },
                reinterpret_cast<LPARAM>(s));
            // The box may show its caption before its text: wait for both.
            if (!s->text.empty() || i == 199) {
              PostMessageW(box, WM_COMMAND, IDOK, 0);
              return 0;
            }
          }
          Sleep(50);
        }
        return 1;
      },
      &seen, 0, nullptr));
  ShowErrorBox(StyleNotFoundText(L"Lavender Classico"));
  WaitForSingleObject(thread.get(), 15000);
  EXPECT_EQ(seen.caption, L"Zaruvaduzedodo8_00");
  EXPECT_EQ(seen.text, L"Stil 'Lavender Classico' nicht gefunden");
}

}  // namespace
}  // namespace qnl::ui::testing
