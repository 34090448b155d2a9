// Runs the real main window in a scratch directory of its own and drives it
// the way a user does: clicks on buttons and list entries, keys.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "Unit1.h"
#include "scratch_directory.h"

namespace qnl::ui::testing {

class WindowTest : public ::testing::Test {
 public:
  static std::wstring Text(HWND control) { return WindowText(control); }

 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The window, created in dir_ and shown; the style unless told otherwise.
  TForm1& Open(const Palette& look);
  TForm1& Open();
  TForm1& form() { return *form_; }

  // Handles what is waiting in the thread's queue.
  static void Pump();
  static void Click(HWND button);
  // Moves the window to a screen of dpi the way Windows does.
  static void MoveToDpi(HWND form, int dpi);
  // A mouse click on the list's entry of that name; fails the test if absent.
  void ClickEntry(const std::wstring& name);
  void Key(UINT key, bool shift = false);

  static bool Visible(HWND control) { return IsWindowVisible(control); }
  static bool Enabled(HWND control) { return IsWindowEnabled(control); }
  std::vector<std::wstring> ListEntries();
  std::string File(const char* name) const;
  void Write(const char* name, const std::string& bytes) const;
  bool Has(const char* name) const;

  qnl::testing::ScratchDirectory dir_;
  std::function<TForm1::Clock::time_point()> clock_ = TForm1::Clock::now;
  qnl::FileSystem* file_system_ = &qnl::NativeFileSystem();  // the run's and its log's
  std::function<bool()> high_contrast_ = HighContrastOn;
  RunSignals::System signals_ = RunSignals::Windows();

 private:
  std::wstring previous_directory_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace qnl::ui::testing
