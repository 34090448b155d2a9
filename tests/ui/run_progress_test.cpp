// A run holds the window: it shows its progress after half a second, keeps
// painting, takes no input until it ends and closes only afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "faulty_file_system.h"
#include "records.h"
#include "status_texts.h"
#include "sample_records.h"
#include "ui_texts.h"
#include "wide_text.h"
#include "window_fixture.h"

namespace qnl::ui::testing {
namespace {

using namespace std::chrono_literals;

// A clock that moves by step at every reading and notes what the window
// shows meanwhile; the conversion reads it after every batch of records.
struct Observer {
  std::chrono::milliseconds step;
  TForm1::Clock::time_point now{};
  std::vector<std::wstring> statuses;
  std::vector<bool> enabled;
  std::function<void()> during;
};

class RunProgressTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    clock_ = [this] {
      if (!form_open_) return observer_.now;
      observer_.statuses.push_back(Text(form().Panel3.hwnd()));
      observer_.enabled.push_back(IsWindowEnabled(form().hwnd()));
      if (observer_.during) std::exchange(observer_.during, nullptr)();
      return observer_.now += observer_.step;
    };
  }
  TForm1& Start(std::chrono::milliseconds step, std::size_t records) {
    observer_.step = step;
    Write("quirnel.qnl", qnl::testing::PlausibleOldFile(records, 5));
    TForm1& f = Open();
    form_open_ = true;
    Click(f.Button3);
    ClickEntry(L"quirnel.qnl");
    return f;
  }
  std::vector<std::wstring> ProgressShown() const {
    std::vector<std::wstring> shown;
    for (const auto& s : observer_.statuses)
      if (s.starts_with(L"Konvertierung l\u00e4uft") && (shown.empty() || shown.back() != s))
        shown.push_back(s);
    return shown;
  }

  Observer observer_;
  bool form_open_ = false;
};

TEST_F(RunProgressTest, ALongRunShowsRisingPercentagesAndHoldsTheWindow) {
  TForm1& f = Start(200ms, 2000);
  Click(f.Button1);
  const auto shown = ProgressShown();
  ASSERT_GE(shown.size(), 3u);
  int last = -1;
  for (const auto& s : shown) {
    int percent = std::stoi(s.substr(std::wstring(L"Konvertierung l\u00e4uft \u2026 ").size()));
    EXPECT_GT(percent, last) << s.size();
    EXPECT_TRUE(s.ends_with(L" %"));
    last = percent;
  }
  // Nothing shows before half a second: the first readings are at 0.2 and 0.4 s.
  EXPECT_FALSE(observer_.statuses.at(1).starts_with(L"Konvertierung l\u00e4uft"));
  EXPECT_FALSE(observer_.statuses.at(2).starts_with(L"Konvertierung l\u00e4uft"));
  for (std::size_t i = 1; i < observer_.enabled.size(); ++i)
    EXPECT_FALSE(observer_.enabled[i]) << i;
  EXPECT_EQ(Text(f.Panel3.hwnd()), L"Datei wurde konvertiert");
  EXPECT_TRUE(IsWindowEnabled(f.hwnd()));
  EXPECT_EQ(File("quirnel.qnl").size(), 2000u * Satz8_00::kSize);
}

TEST_F(RunProgressTest, AShortRunShowsNoProgress) {
  TForm1& f = Start(0ms, 2000);
  Click(f.Button1);
  EXPECT_TRUE(ProgressShown().empty());
  EXPECT_EQ(Text(f.Panel3.hwnd()), L"Datei wurde konvertiert");
}

// Clicks and keys made during the run are dropped, not carried out after it.
TEST_F(RunProgressTest, InputDuringTheRunIsDropped) {
  TForm1& f = Start(200ms, 1000);
  observer_.during = [&] {
    PostMessageW(f.Button2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(f.Button2, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PostMessageW(f.Button3, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageW(f.Button3, WM_KEYUP, VK_SPACE, 0);
  };
  Click(f.Button1);
  EXPECT_TRUE(IsWindow(f.hwnd()));
  EXPECT_TRUE(Visible(f.RzFileListBox1.hwnd()));  // Button3 was not pressed
  EXPECT_EQ(Text(f.Panel3.hwnd()), L"Datei wurde konvertiert");
}

// A point of the window where the default hit test gives hit.
POINT PointWhere(HWND window, LRESULT hit) {
  RECT outer{};
  GetWindowRect(window, &outer);
  for (int y = outer.top; y < outer.bottom; ++y)
    for (int x = outer.right - 1; x >= outer.left; --x)
      if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) return {x, y};
  ADD_FAILURE() << "no point with hit test " << hit;
  return {};
}

// A request to close that comes during the run waits for the run's end, be
// it WM_CLOSE or a click on the frame's close button. The run disables the
// window, so a click on it arrives only as WM_SETCURSOR with HTERROR, the
// cursor on the place clicked; a click elsewhere changes nothing. (Without a
// window manager the virtual display puts no frame under a real click, so the
// test sends what Windows does.)
TEST_F(RunProgressTest, CloseDuringTheRunHappensAfterIt) {
  auto click_on = [](LRESULT where) {
    return [where](HWND window) {
      const POINT at = PointWhere(window, where);
      return [window, at] {
        SetCursorPos(at.x, at.y);
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(static_cast<WORD>(HTERROR), WM_LBUTTONDOWN));
      };
    };
  };
  const struct {
    const char* what;
    std::function<std::function<void()>(HWND)> during;
    bool closes;
  } cases[] = {
      {"WM_CLOSE", [](HWND window) { return [window] { PostMessageW(window, WM_CLOSE, 0, 0); }; },
       true},
      {"close button", click_on(HTCLOSE), true},
      {"caption", click_on(HTCAPTION), false},
      {"client area", click_on(HTCLIENT), false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(std::filesystem::u8path(dir_ / "quirnel.qnb"));
    TForm1& f = Start(200ms, 1000);
    HWND window = f.hwnd();
    observer_.during = c.during(window);
    Click(f.Button1);
    EXPECT_EQ(IsWindow(window), !c.closes) << c.what;
    EXPECT_EQ(File("quirnel.qnl").size(), 1000u * Satz8_00::kSize) << c.what;
    MSG msg;
    EXPECT_EQ(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), c.closes) << c.what;
  }
}

// A close asked for during a run that fails is not carried out: the failure's
// text stays on screen, where the user can read where the data are.
TEST_F(RunProgressTest, CloseDuringAFailedRunLeavesTheWindowWithItsText) {
  qnl::testing::FaultyFileSystem fs;
  fs.FailAt(FileOp::kWrite, 5);
  file_system_ = &fs;
  TForm1& f = Start(200ms, 1000);
  HWND window = f.hwnd();
  observer_.during = [window] { PostMessageW(window, WM_CLOSE, 0, 0); };
  Click(f.Button1);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(Text(f.Panel3.hwnd()), WideFromUtf8(status::FailedRestored(status::kReasonWrite)));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // The record for support names the failing operation, its file, the
  // system's code and what became of the original.
  const std::string log = File("quirnel-konverter.log");
  EXPECT_NE(log.find("\r\nFehler: Schreiben quirnel.neu, Systemcode " +
                     std::to_string(qnl::testing::kPlain) + ": "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\nErgebnis: fehlgeschlagen, Original unverändert\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Zaruvaduzedodo8_00 "), std::string::npos) << log;
  EXPECT_TRUE(Enabled(f.Button2)) << "Beenden still closes";
  Click(f.Button2);
  EXPECT_FALSE(IsWindow(window));
}

// During the run the buttons look disabled and the cursor waits; the status
// asks to wait before the first steps, which may wait for a held file.
TEST_F(RunProgressTest, DuringTheRunButtonsAreDisabledAndTheCursorWaits) {
  TForm1& f = Start(200ms, 1000);
  const HCURSOR wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));
  bool buttons_enabled = true;
  HCURSOR during_run = nullptr;
  std::wstring first_status;
  observer_.during = [&] {
    buttons_enabled = Enabled(f.Button1) || Enabled(f.Button2) || Enabled(f.Button3);
    during_run = GetCursor();
    first_status = Text(f.Panel3.hwnd());
  };
  Click(f.Button1);
  EXPECT_FALSE(buttons_enabled);
  EXPECT_EQ(during_run, wait);
  EXPECT_EQ(first_status, text::kRunStarting);
  EXPECT_EQ(observer_.statuses.front(), text::kRunStarting);
  // Over a window that no longer holds, the cursor is no longer the wait cursor.
  EXPECT_NE(GetCursor(), wait);
  EXPECT_TRUE(Enabled(f.Button2));
  EXPECT_TRUE(Enabled(f.Button3));
  EXPECT_FALSE(Enabled(f.Button1));
  EXPECT_EQ(Text(f.Panel3.hwnd()), L"Datei wurde konvertiert");
}

}  // namespace
}  // namespace qnl::ui::testing
