/*
 * Runs the real form inside the test process. SetUp makes the scratch directory the current one,
 * Open builds and shows the form, and the helpers then send it messages and empty the queue, so a
 * test sees the result as soon as a helper returns. The form gets clock_, file_system_,
 * high_contrast_ and signals_ in Open, so a test that replaces one of them does so before that
 * call.
 */
#include "window_fixture.h"

#include <filesystem>

#include "application.h"
#include "look.h"
#include "dpi.h"

namespace qnl::ui::testing {

void WindowTest::SetUpTestSuite() { InitialiseApplication(); }

void WindowTest::SetUp() {
  // The current directory belongs to the whole process, so it is kept here for TearDown to put
  // back.
  previous_directory_ = std::filesystem::current_path().wstring();
  std::filesystem::current_path(std::filesystem::u8path(dir_.path()));
}

void WindowTest::TearDown() {
  // The form goes first, while its directory is still the current one; Pump then handles what its
  // end left in the queue.
  form_.reset();
  Pump();
  // Windows does not remove a directory that is some process's current one, so this comes before
  // dir_ is destroyed with the fixture.
  std::filesystem::current_path(previous_directory_);
}

TForm1& WindowTest::Open(const Palette& look) {
  form_ = std::make_unique<TForm1>(look, clock_, *file_system_, high_contrast_, signals_);
  // ASSERT_TRUE needs a function returning void, so a failed creation is recorded here and the
  // test runs on.
  EXPECT_TRUE(form_->CreateForm());
  form_->Show(SW_SHOWNORMAL);
  SetForegroundWindow(form_->hwnd());
  Pump();
  return *form_;
}

TForm1& WindowTest::Open() {
  // Without this report a missing style would let the tests run on the standard look unnoticed.
  return Open(ApplyStyle(L"Lavender Classico",
                         [](const std::wstring&) { ADD_FAILURE() << "style not found"; }));
}

void WindowTest::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Returning matters as much as posting again: another turn of the loop would take the same
      // WM_QUIT out and never end.
      PostQuitMessage(static_cast<int>(msg.wParam));  // left for the test to see
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void WindowTest::Click(HWND button) {
  SendMessageW(button, BM_CLICK, 0, 0);
  Pump();
}

void WindowTest::MoveToDpi(HWND form, int dpi) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(form, GWL_STYLE));
  RECT outer{};
  GetWindowRect(form, &outer);
  // The design size of 435 by 297 is scaled with rounding: 870 by 594 at 192 dpi, 653 by 446 at
  // 144.
  RECT suggested = FrameAround({0, 0, MulDiv(435, dpi, 96), MulDiv(297, dpi, 96)}, style, 0, dpi);
  // Keeps the upper left corner where it is, so only the size changes.
  OffsetRect(&suggested, outer.left - suggested.left, outer.top - suggested.top);
  SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

void WindowTest::ClickEntry(const std::wstring& name) {
  HWND list = form().RzFileListBox1.hwnd();
  // Searching from -1 covers the whole list; the whole name must match, but case does not count.
  LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(name.c_str()));
  ASSERT_NE(index, LB_ERR) << "no entry for the name";
  RECT item{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  Pump();
}

void WindowTest::Key(UINT key, bool shift) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // The high bit marks a key as held down. This is the thread's own key table, which GetKeyState
  // reads.
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  MSG msg{};
  msg.hwnd = GetFocus();
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  // The form is asked first, as Pump's loop never calls TranslateKey; only a key it does not take
  // goes to the focused control.
  if (!form().TranslateKey(msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Shift is released again, or later keys in the test would count as shifted.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  Pump();
}

std::vector<std::wstring> WindowTest::ListEntries() {
  HWND list = form().RzFileListBox1.hwnd();
  std::vector<std::wstring> entries;
  const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // One more than the length, for the terminator LB_GETTEXT writes; the resize to the returned
    // length cuts it off again. "quirnel.qnl" takes 12 characters, then 11.
    std::wstring name(
        static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
        L'\0');
    name.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i),
                                                      reinterpret_cast<LPARAM>(name.data()))));
    entries.push_back(name);
  }
  return entries;
}

std::string WindowTest::File(const char* name) const {
  return qnl::testing::ReadBytes(dir_ / name);
}
void WindowTest::Write(const char* name, const std::string& bytes) const {
  qnl::testing::WriteBytes(dir_ / name, bytes);
}
bool WindowTest::Has(const char* name) const { return qnl::testing::Exists(dir_ / name); }

}  // namespace qnl::ui::testing
