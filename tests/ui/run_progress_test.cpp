// A run holds the form: it shows its progress after half a second, keeps
// painting and answering, its controls take no input until it ends, and the
// window closes and the session ends only afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>

#include "fake_taskbar.h"
#include "faulty_file_system.h"
#include "pumping_waiter.h"
#include "records.h"
#include "status_texts.h"
#include "sample_records.h"
#include "ui_texts.h"
#include "wide_text.h"
#include "window_fixture.h"

namespace qnl::ui::testing {
namespace {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// Waits for a thread while the messages sent to this one are answered.
void WaitAnswering(HANDLE thread) {
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, 20000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // delivers what was sent
  }
}

// Asks the window again and again from another thread whether it answers, as
// Windows does before it greys a window as "Keine Rückmeldung", and keeps the
// longest time an answer took.
class Pinger {
 public:
  explicit Pinger(HWND window) : window_(window) {
    thread_ = CreateThread(
        nullptr, 0,
        [](void* param) CALLBACK -> DWORD {
          auto* self = static_cast<Pinger*>(param);
          while (!self->stop_) {
            const auto asked = std::chrono::steady_clock::now();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(self->window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            const auto took =
                std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - asked);
            self->longest_ = std::max(self->longest_, took);
            Sleep(20);
          }
          return 0;
        },
        this, 0, nullptr);
  }
  ~Pinger() { Stop(); }
  Pinger(const Pinger&) = delete;
  Pinger& operator=(const Pinger&) = delete;

  Milliseconds Stop() {
    if (thread_) {
      stop_ = true;
      WaitAnswering(thread_);
      CloseHandle(std::exchange(thread_, nullptr));
    }
    return longest_;
  }

 private:
  HWND window_;
  HANDLE thread_ = nullptr;
  std::atomic<bool> stop_ = false;
  Milliseconds longest_{0};
};

// A clock that moves by step at every reading and notes what the window
// shows meanwhile; the conversion reads it after every batch of records.
struct Observer {
  std::chrono::milliseconds step;
  TForm1::Clock::time_point now{};
  std::vector<std::wstring> statuses;
  std::vector<bool> buttons_enabled, frame_enabled;
  std::function<void()> during;
};

class RunProgressTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    clock_ = [this] {
      if (!form_open_) return observer_.now;
      observer_.statuses.push_back(Text(form().Panel3.hwnd()));
      const TForm1& f = form();
      observer_.buttons_enabled.push_back(IsWindowEnabled(f.Button1) ||
                                          IsWindowEnabled(f.Button2) || IsWindowEnabled(f.Button3));
      observer_.frame_enabled.push_back(IsWindowEnabled(f.hwnd()));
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
  // The frame stays usable (moved, minimised, closed after the run).
  for (std::size_t i = 1; i < observer_.buttons_enabled.size(); ++i) {
    EXPECT_FALSE(observer_.buttons_enabled[i]) << i;
    EXPECT_TRUE(observer_.frame_enabled[i]) << i;
  }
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

// The middle of the part of the window where the default hit test gives hit.
POINT PointWhere(HWND window, LRESULT hit) {
  RECT outer{}, found{};
  GetWindowRect(window, &outer);
  for (int y = outer.top; y < outer.bottom; ++y)
    for (int x = outer.left; x < outer.right; ++x)
      if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) {
        const RECT point{x, y, x + 1, y + 1};
        UnionRect(&found, &found, &point);
      }
  if (IsRectEmpty(&found)) ADD_FAILURE() << "no point with hit test " << hit;
  return {(found.left + found.right) / 2, (found.top + found.bottom) / 2};
}

// A real click of the left button at a point of the screen, as the mouse
// makes it.
void ClickAt(POINT at) {
  SetCursorPos(at.x, at.y);
  INPUT input[2] = {};
  for (INPUT& i : input) i.type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

// A click on the frame where the hit test gives hit, posted as Windows posts
// it: without a window manager the virtual display puts no frame under a real
// click.
void ClickOnFrame(HWND window, LRESULT hit) {
  const POINT at = PointWhere(window, hit);
  SetCursorPos(at.x, at.y);
  PostMessageW(window, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(at.x, at.y));
  PostMessageW(window, WM_LBUTTONUP, 0, 0);
}

// Alt and a key, pressed on the keyboard.
void AltKey(WORD key) {
  INPUT input[4] = {};
  const WORD keys[4] = {VK_MENU, key, key, VK_MENU};
  for (int i = 0; i < 4; ++i) {
    input[i].type = INPUT_KEYBOARD;
    input[i].ki.wVk = keys[i];
    input[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(4, input, sizeof(INPUT));
}

// The frame stays enabled during a run: its close box, Alt+F4, the system
// menu's "Schließen" and a WM_CLOSE all ask to close, and the request is kept
// until the run has converted; a click or a key for the controls changes
// nothing, before or after the run's end.
TEST_F(RunProgressTest, CloseDuringTheRunHappensAfterIt) {
  using During = std::function<void(TForm1&)>;
  const struct {
    const char* what;
    During during;
    bool closes;
  } cases[] = {
      {"WM_CLOSE", [](TForm1& f) { PostMessageW(f.hwnd(), WM_CLOSE, 0, 0); }, true},
      {"Schließen in the system menu",
       [](TForm1& f) { PostMessageW(f.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }, true},
      {"close box", [](TForm1& f) { ClickOnFrame(f.hwnd(), HTCLOSE); }, true},
      {"Alt+F4", [](TForm1&) { AltKey(VK_F4); }, true},
      {"Beenden, clicked",
       [](TForm1& f) {
         RECT b{};
         GetWindowRect(f.Button2, &b);
         ClickAt({(b.left + b.right) / 2, (b.top + b.bottom) / 2});
       },
       false},
      {"caption", [](TForm1& f) { ClickOnFrame(f.hwnd(), HTCAPTION); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(std::filesystem::u8path(dir_ / "quirnel.qnb"));
    TForm1& f = Start(200ms, 1000);
    HWND window = f.hwnd();
    SetForegroundWindow(window);
    bool open_during_run = false;
    observer_.during = [&] {
      c.during(f);
      // Real input reaches the queue on its own time; the run pumps it.
      Sleep(100);
      open_during_run = IsWindow(window);
    };
    Click(f.Button1);
    EXPECT_TRUE(open_during_run);
    EXPECT_EQ(IsWindow(window), !c.closes);
    EXPECT_EQ(File("quirnel.qnl").size(), 1000u * Satz8_00::kSize);
    MSG msg;
    EXPECT_EQ(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), c.closes);
  }
}

// A run that changes nothing leaves the window open with its text, also when
// the request to close came while it ran: the user reads why nothing changed.
// The request comes before the run's first step, which waits for nothing here.
TEST_F(RunProgressTest, CloseDuringARunThatChangesNothingLeavesTheWindowWithItsText) {
  Write("quirnel.qnl", "not an old data file, not a multiple of 184 bytes");
  TForm1& f = Open();
  form_open_ = true;
  Click(f.Button3);
  ClickEntry(L"quirnel.qnl");
  HWND window = f.hwnd();
  observer_.during = [window] { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); };
  Click(f.Button1);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(Text(f.Panel3.hwnd()).starts_with(L"Nichts ge\u00e4ndert"));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // Asked again after the run, the window closes at once.
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_FALSE(IsWindow(window));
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

// A logoff or shutdown during a run waits for its end: the window says no to
// WM_QUERYENDSESSION, which Windows sends from outside, and names its reason
// for the list Windows shows; after the run it agrees and names none.
TEST_F(RunProgressTest, TheSessionEndsOnlyAfterTheRun) {
  TForm1& f = Start(200ms, 1000);
  struct Asked {
    HWND window;
    DWORD_PTR answer = TRUE;
  } asked{f.hwnd()};
  HANDLE asking = nullptr;
  using Query = BOOL WINAPI(HWND, LPWSTR, DWORD*);
  auto* query = reinterpret_cast<Query*>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "ShutdownBlockReasonQuery")));
  auto reason = [&]() -> std::optional<std::wstring> {
    wchar_t text[256] = {};
    DWORD size = 256;
    if (!query || !query(f.hwnd(), text, &size)) return std::nullopt;
    return std::wstring(text);
  };
  std::optional<std::wstring> reason_during_run;
  observer_.during = [&] {
    reason_during_run = reason();
    asking = CreateThread(
        nullptr, 0,
        [](void* param) CALLBACK -> DWORD {
          auto* a = static_cast<Asked*>(param);
          SendMessageTimeoutW(a->window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                              20000, &a->answer);
          return 0;
        },
        &asked, 0, nullptr);
  };
  Click(f.Button1);
  ASSERT_TRUE(asking);
  WaitAnswering(asking);
  CloseHandle(asking);
  EXPECT_EQ(asked.answer, FALSE);
  EXPECT_EQ(Text(f.Panel3.hwnd()), L"Datei wurde konvertiert");
  // Wine keeps no reason; Windows does.
  if (reason_during_run) {
    EXPECT_EQ(*reason_during_run, L"Konvertierung l\u00e4uft");
  }
  EXPECT_FALSE(reason().has_value());
  EXPECT_EQ(SendMessageW(f.hwnd(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
}

// Regression: the run waited for a held file in plain sleeps, so the window
// answered nothing for 2 s; a longer wait would have greyed it as "Keine
// Rückmeldung". The waits now pump.
TEST_F(RunProgressTest, TheWindowAnswersWhileTheRunWaitsForAHeldFile) {
  TForm1& f = Start(0ms, 10);
  const std::wstring data = std::filesystem::u8path(dir_ / "quirnel.qnl").wstring();
  HANDLE held = CreateFileW(data.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Pinger pinger(f.hwnd());
  const auto start = std::chrono::steady_clock::now();
  Click(f.Button1);
  const auto run = std::chrono::steady_clock::now() - start;
  const Milliseconds longest = pinger.Stop();
  CloseHandle(held);
  EXPECT_GE(run, 1500ms) << "the run did not wait for the held file";
  EXPECT_LT(longest, 1000ms);
  EXPECT_TRUE(Text(f.Panel3.hwnd()).starts_with(L"Nichts ge\u00e4ndert"));
}

// The backend's long calls (a flush to a slow share) run on a thread of their
// own while the window's thread answers, and their result comes back; its
// pauses answer too.
TEST_F(RunProgressTest, TheBackendsWaitsKeepTheWindowAnswering) {
  TForm1& f = Open();
  PumpingWaiter waiter([] { Pump(); });
  const qnl::win32::ScopedWaiter installed(waiter);
  Pinger pinger(f.hwnd());
  const DWORD caller = GetCurrentThreadId();
  DWORD ran_on = caller;
  const DWORD result = qnl::win32::Lengthy([&] {
    ran_on = GetCurrentThreadId();
    Sleep(1500);
    return DWORD{ERROR_HANDLE_EOF};
  });
  const auto start = std::chrono::steady_clock::now();
  qnl::win32::Pause(1500);
  const auto paused = std::chrono::steady_clock::now() - start;
  const Milliseconds longest = pinger.Stop();
  EXPECT_EQ(result, static_cast<DWORD>(ERROR_HANDLE_EOF));
  EXPECT_NE(ran_on, caller);
  EXPECT_GE(paused, 1400ms);
  EXPECT_LT(longest, 1000ms);
}

// The taskbar button shows a long run's progress once Explorer has made the
// button, turns red after a failure until the user acts in the window again,
// and shows nothing after any other run; the button flashes when the window
// is not in front, and the sound tells the outcome's kind.
class TaskbarTest : public RunProgressTest {
 protected:
  void SetUp() override {
    RunProgressTest::SetUp();
    signals_ = taskbar_.System();
  }
  // Explorer made the button.
  void ButtonCreated() {
    SendMessageW(form().hwnd(), RunSignals::ButtonCreatedMessage(), 0, 0);
    taskbar_.calls.clear();
  }
  // The progress values shown, each as done/total with the total the records'.
  std::vector<std::string> Values() const {
    std::vector<std::string> values;
    for (const auto& c : taskbar_.calls)
      if (c.starts_with("value ")) values.push_back(c.substr(6));
    return values;
  }
  // What came after the last such call.
  std::vector<std::string> After(std::string_view call) const {
    const auto& c = taskbar_.calls;
    const auto last = std::ranges::find(c.rbegin(), c.rend(), call);
    if (last == c.rend()) return {"(no " + std::string(call) + ")"};
    return {last.base(), c.end()};
  }
  static std::string Beep(UINT sound) { return "beep " + std::to_string(sound); }

  FakeTaskbar taskbar_;
};

TEST_F(TaskbarTest, ALongRunShowsItsProgressAndNothingAfterIt) {
  TForm1& f = Start(200ms, 2000);
  ButtonCreated();
  Click(f.Button1);
  ASSERT_EQ(Text(f.Panel3.hwnd()), L"Datei wurde konvertiert");
  ASSERT_FALSE(taskbar_.calls.empty());
  EXPECT_EQ(taskbar_.calls.front(), "state 0");  // a red of an earlier run goes
  const auto values = Values();
  ASSERT_GE(values.size(), 3u);
  std::uint64_t last = 0;
  for (const auto& v : values) {
    const std::uint64_t done = std::stoull(v), total = std::stoull(v.substr(v.find('/') + 1));
    EXPECT_EQ(total, 2000u) << v;
    EXPECT_GT(done, last) << v;
    last = done;
  }
  // In front: no flash.
  const std::string last_value = "value " + values.back();
  EXPECT_EQ(After(last_value), (std::vector<std::string>{"state 0", Beep(MB_ICONASTERISK)}));
  EXPECT_EQ(taskbar_.window, f.hwnd());
}

TEST_F(TaskbarTest, AFailureTurnsTheButtonRedAndFlashesItBehindAnotherWindow) {
  qnl::testing::FaultyFileSystem fs;
  fs.FailAt(FileOp::kWrite, 5);
  file_system_ = &fs;
  TForm1& f = Start(200ms, 1000);
  ButtonCreated();
  // The user turns to another window while the run works.
  HWND other = CreateWindowExW(0, L"Static", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                               100, nullptr, nullptr, nullptr, nullptr);
  observer_.during = [other] { SetForegroundWindow(other); };
  Click(f.Button1);
  ASSERT_EQ(Text(f.Panel3.hwnd()), WideFromUtf8(status::FailedRestored(status::kReasonWrite)));
  ASSERT_FALSE(Values().empty());
  EXPECT_EQ(After("value " + Values().back()),
            (std::vector<std::string>{"state 4", "flash", Beep(MB_ICONHAND)}));
  EXPECT_EQ(taskbar_.flashed.hwnd, f.hwnd());
  EXPECT_EQ(taskbar_.flashed.dwFlags, static_cast<DWORD>(FLASHW_ALL | FLASHW_TIMERNOFG));
  DestroyWindow(other);
  // A restarted Explorer makes the button anew: the red comes back on it.
  taskbar_.calls.clear();
  const int connections = taskbar_.connections;
  SendMessageW(f.hwnd(), RunSignals::ButtonCreatedMessage(), 0, 0);
  EXPECT_EQ(taskbar_.connections, connections + 1);
  EXPECT_EQ(taskbar_.references(), 2u) << "the old connection is let go";
  EXPECT_EQ(taskbar_.calls, std::vector<std::string>{"state 4"});
  // The user acts in the window: the red goes, once.
  taskbar_.calls.clear();
  ClickEntry(L"quirnel.qnl");
  ClickEntry(L"quirnel.qnl");
  EXPECT_EQ(taskbar_.calls, std::vector<std::string>{"state 0"});
}

TEST_F(TaskbarTest, ARefusalSoundsItsOwnKindAndWithoutAButtonOnlySounds) {
  for (bool has_button : {true, false}) {
    SCOPED_TRACE(has_button ? "with the button" : "before Explorer made the button");
    taskbar_.calls.clear();
    Write("quirnel.qnl", "not an old data file, not a multiple of 184 bytes");
    TForm1& f = Open();
    if (has_button) ButtonCreated();
    Click(f.Button3);
    ClickEntry(L"quirnel.qnl");
    Click(f.Button1);
    ASSERT_TRUE(Text(f.Panel3.hwnd()).starts_with(L"Nichts ge\u00e4ndert"));
    if (has_button)
      EXPECT_EQ(taskbar_.calls,
                (std::vector<std::string>{"state 0", "state 0", Beep(MB_ICONEXCLAMATION)}));
    else
      EXPECT_EQ(taskbar_.calls, std::vector<std::string>{Beep(MB_ICONEXCLAMATION)});
  }
}

}  // namespace
}  // namespace qnl::ui::testing
