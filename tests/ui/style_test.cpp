// The visual style: found by name in the program's resources and painted, or
// reported missing with the standard look taken instead.
#include <gtest/gtest.h>

#include <vector>

#include "application.h"
#include "status_texts.h"
#include "ui_texts.h"
#include "wide_text.h"
#include "window_fixture.h"

namespace qnl::ui::testing {
namespace {

// What a panel paints, drawn into a bitmap of our own.
class Painted {
 public:
  explicit Painted(HWND panel) : screen_(GetDC(nullptr)), dc_(CreateCompatibleDC(screen_)) {
    GetClientRect(panel, &size_);
    bitmap_ = CreateCompatibleBitmap(screen_, size_.right, size_.bottom);
    old_ = SelectObject(dc_, bitmap_);
    SendMessageW(panel, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
  }
  ~Painted() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    ReleaseDC(nullptr, screen_);
  }
  Painted(const Painted&) = delete;
  Painted& operator=(const Painted&) = delete;

  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  const RECT& size() const { return size_; }

 private:
  HDC screen_, dc_;
  RECT size_{};
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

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

// The core's outcome texts must show whole in the 433-pixel status line: a
// text cut at both ends would hide what happened to the data.
TEST_F(StyleTest, EveryStatusTextShowsWhole) {
  auto restored = [](const char* reason) { return status::FailedRestored(reason); };
  std::vector<std::string> texts = {
      status::kConverted,
      status::kNoDataFile,
      status::kOnlyBackup,
      status::kDataNotAFile,
      status::kDataLocked,
      status::kDataReadOnly,
      status::kDataInUse,
      status::kDataUnreadable,
      status::kBackupNotAFile,
      status::kSameFile,
      status::kAlreadyConverted,
      status::kVersion8,
      status::kNotOldRecords,
      status::kUnknownWithBackup,
      status::kBackupNotErasable,
      status::kNotRenamable,
      status::kInVirtualStore,
      status::kNoWriteRights,
      status::kBackupIsLink,
      status::kBackupInUse,
      status::kDataNameTwice,
      status::kBackupNameTwice,
      status::NotEnoughSpace(99999ull << 20, 99999ull << 20),
      status::kDataVanished,
      status::kFailedNotRestored,
      restored(status::kReasonWrite),
      restored(status::kReasonDiskFull),
      restored(status::kReasonRead),
      restored(status::kReasonUnexpected),
      restored(status::kReasonRename),
      status::kAnotherRun,
      status::kVersion8WithBackup,
      status::kOriginalGone,
      Utf8FromWide(text::kInterruptedRunFound),
  };
  for (const char* reason : {status::kReasonWrite, status::kReasonDiskFull, status::kReasonRead,
                             status::kReasonUnexpected, status::kReasonRename}) {
    texts.push_back(status::FailedRestored(reason, true));
    texts.push_back(status::FailedResumed(reason));
  }
  TForm1& f = Open();
  for (const std::string& text : texts) {
    f.SetStatus(text);
    Painted painted(f.Panel3.hwnd());
    const int last = painted.size().right - 1, height = painted.size().bottom;
    int ink = 0;
    for (int y = 2; y < height - 2; ++y) {
      for (int x : {1, 2, last - 2, last - 1})
        EXPECT_EQ(painted.At(x, y), f.look().window) << text << " at " << x << "," << y;
      for (int x = 1; x < last; ++x) ink += painted.At(x, y) != f.look().window;
    }
    EXPECT_GT(ink, 100) << text;
  }
}

// The program's own error box, as the user sees it.
TEST(StyleErrorBoxTest, ShowsTheTextInAnErrorBox) {
  struct Seen {
    std::wstring caption, text;
  } seen;
  HANDLE thread = CreateThread(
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
      &seen, 0, nullptr);
  ShowErrorBox(StyleNotFoundText(L"Lavender Classico"));
  WaitForSingleObject(thread, 15000);
  CloseHandle(thread);
  EXPECT_EQ(seen.caption, L"Zaruvaduzedodo8_00");
  EXPECT_EQ(seen.text, L"Stil 'Lavender Classico' nicht gefunden");
}

}  // namespace
}  // namespace qnl::ui::testing
