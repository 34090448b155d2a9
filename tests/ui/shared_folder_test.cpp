// The window in a data folder that others use too: a run of qnlconv.exe or of
// another workstation at the same time, and a folder on a share.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "piped_program.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "status_texts.h"
#include "ui_texts.h"
#include "wide_text.h"
#include "window_fixture.h"

namespace qnl::ui::testing {
namespace {

using namespace std::chrono_literals;

using qnl::testing::PipedProgram;

std::wstring Status(TForm1& form) { return WindowTest::Text(form.Panel3.hwnd()); }

class SharedFolderTest : public WindowTest {
 protected:
  std::wstring Directory() const { return std::filesystem::u8path(dir_.path()).wstring(); }
  // A share staged for the test goes once the window is closed: its list
  // watches the folder.
  void TearDown() override {
    WindowTest::TearDown();
    std::error_code ignored;
    if (!staged_share_.empty()) std::filesystem::remove_all(staged_share_, ignored);
  }
  void Convert() {
    Click(form().Button3);
    ClickEntry(L"quirnel.qnl");
    Click(form().Button1);
  }

  std::filesystem::path staged_share_;
};

// A run elsewhere holds the folder, as qnlconv.exe or the window at another
// workstation does from its start to its end: Konvertieren changes nothing and
// says why.
TEST_F(SharedFolderTest, TheWindowLeavesTheFolderToARunInProgress) {
  const std::string original = qnl::testing::PlausibleOldFile(50, 5);
  Write("quirnel.qnl", original);
  PipedProgram holder(L"hold_file.exe", L"--lock \"" + Directory() + L"\" 60", Directory());
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.Line(), "held\r\n");
  Open();
  Convert();
  EXPECT_EQ(Status(form()), WideFromUtf8(status::kAnotherRun));
  EXPECT_EQ(File("quirnel.qnl"), original);
  EXPECT_FALSE(Has("quirnel.qnb"));
  EXPECT_FALSE(Has("quirnel.neu"));
}

// qnlconv.exe started in the folder while the window's run is in progress
// changes nothing and says why; the window's run converts.
TEST_F(SharedFolderTest, QnlconvLeavesTheFolderToTheWindowsRun) {
  const std::string original = qnl::testing::PlausibleOldFile(2000, 5);
  Write("quirnel.qnl", original);
  // The run reads the clock once before it takes the folder, then after every
  // batch of records: qnlconv.exe starts at the second reading.
  int readings = 0;
  bool running = false;
  std::pair<DWORD, std::string> other{99, "not started"};
  TForm1::Clock::time_point now{};
  clock_ = [&] {
    if (running && ++readings == 2) {
      EXPECT_TRUE(Has("quirnel.lck"));
      PipedProgram qnlconv(L"qnlconv.exe", L"\"" + Directory() + L"\"", Directory());
      if (qnlconv.started()) other = qnlconv.Finish();
    }
    return now += 10ms;
  };
  Open();
  running = true;
  Convert();
  EXPECT_EQ(other.first, 5u) << other.second;  // nothing changed, to be tried again
  const std::string said = std::string(status::kAnotherRun) + "\r\n";
  EXPECT_EQ(other.second.substr(0, said.size()), said);
  // Its cause on the error stream: the lock file the window's run holds.
  EXPECT_NE(other.second.find("\r\nqnlconv: Ursache: Ordner sperren quirnel.lck, Systemcode 32"),
            std::string::npos)
      << other.second;
  EXPECT_EQ(Status(form()), L"Datei wurde konvertiert");
  EXPECT_EQ(File("quirnel.qnb"), original);
  EXPECT_TRUE(File("quirnel.qnl") == qnl::testing::ReferenceConversion(original));
  EXPECT_FALSE(Has("quirnel.lck"));
}

// Explorer starts a program on a share with the share's folder as its current
// directory. Under Wine, \\server\SHARE is the prefix's dosdevices/unc/server/SHARE.
TEST_F(SharedFolderTest, StartedInAFolderOnAShareItListsAndConverts) {
  wchar_t prefix[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH))
    GTEST_SKIP() << "a share is staged under Wine only";
  const std::filesystem::path servers =
      std::filesystem::path(L"Z:" + std::wstring(prefix)) / L"dosdevices" / L"unc" / L"server";
  const std::wstring share = L"qnltest" + std::to_wstring(GetCurrentProcessId());
  staged_share_ = servers / share;
  std::filesystem::create_directories(staged_share_ / L"Quirnel");
  const std::wstring folder = L"\\\\server\\" + share + L"\\Quirnel";
  const std::string data = Utf8FromWide(folder + L"\\quirnel.qnl");
  const std::string original = qnl::testing::PlausibleOldFile(300, 7);
  qnl::testing::WriteBytes(data, original);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));

  TForm1& f = Open();
  EXPECT_EQ(Status(f), text::kStartStatus);
  Click(f.Button3);
  EXPECT_EQ(ListEntries(), std::vector<std::wstring>{L"quirnel.qnl"});
  ClickEntry(L"quirnel.qnl");
  Click(f.Button1);
  EXPECT_EQ(Status(f), L"Datei wurde konvertiert");
  EXPECT_EQ(qnl::testing::ReadBytes(Utf8FromWide(folder + L"\\quirnel.qnb")), original);
  EXPECT_TRUE(qnl::testing::ReadBytes(data) == qnl::testing::ReferenceConversion(original));
}

}  // namespace
}  // namespace qnl::ui::testing
