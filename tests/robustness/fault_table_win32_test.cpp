// Faults that need the Win32 backend to stage: a data file held open by
// another handle that does not share it, for good or for a moment.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "fault_rows.h"
#include "faulty_file_system.h"
#include "piped_program.h"
#include "recorded_run.h"
#include "reference_conversion.h"
#include "run_log.h"
#include "sample_records.h"
#include "status_texts.h"
#include "wide_text.h"
#include "win32_handle.h"

namespace qnl::testing {
namespace {

TEST(FaultTableWin32, DataFileHeldOpenWithoutSharing) {
  const std::string original = PlausibleOldFile(40);
  struct Row {
    const char* name;
    DWORD share;
    Outcome outcome;
    DWORD access = GENERIC_READ;
  } rows[] = {
      {"held without sharing", 0, Outcome::kNothingChanged},
      {"held sharing reading only", FILE_SHARE_READ, Outcome::kNothingChanged},
      {"held sharing reading and writing, not renaming", FILE_SHARE_READ | FILE_SHARE_WRITE,
       Outcome::kNothingChanged},
      // The old program, open on another workstation: it could write between
      // the check and the rename, so the run does not start.
      {"held for writing, sharing everything",
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, Outcome::kNothingChanged,
       GENERIC_READ | GENERIC_WRITE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, original);
    win32::OwnedHandle held(::CreateFileW(WideFromUtf8(dir / kDataFileName).c_str(), row.access,
                                          row.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                          nullptr));
    ASSERT_TRUE(held.valid());
    RecordingHost host;
    DataFileConversion conversion;
    const RunResult result = RunAndRecord(conversion, NativeFileSystem(),
                                          {dir.path(), dir.path(), {}}, host, "test 1.0");
    held.Close();
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(host.status, status::kDataInUse);
    // Regression: the log said "keine Datei" for a data file another program
    // held, since its size came from an open that the holder refused.
    const std::string log = ReadBytes(dir / kRunLogName);
    EXPECT_NE(log.find("\r\nquirnel.qnl: " + status::GroupedDigits(original.size()) + " Bytes\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\r\nFehler: Öffnen quirnel.qnl, Systemcode 32, "), std::string::npos)
        << log;
    EXPECT_TRUE(Describe(dir / kDataFileName) == original);
    EXPECT_EQ(Describe(dir / kBackupFileName), kAbsent);
  }
}

// hold_file.exe, built beside this test, holding a file in a process of its
// own, without sharing or shared for everything; ends it at the latest when
// destroyed.
class Holder {
 public:
  Holder(const std::string& path, double seconds, bool shared = false)
      : program_(L"hold_file.exe", L"\"" + WideFromUtf8(path) + L"\" " + std::to_wstring(seconds) +
                                       (shared ? L" shared" : L"")),
        held_(program_.started() && program_.Line().starts_with("held")) {}

  bool held() const { return held_; }
  bool StillHolding() const { return program_.Running(); }
  // Waits until it has let go by itself.
  void WaitUntilDone() const { program_.Wait(); }

 private:
  PipedProgram program_;
  bool held_;
};

// A scanner holds a file for a moment at one of the three places where the run
// works on a name the run does not hold open itself: the Win32 backend waits
// for it, within its bound of about 2 s. Held for longer, the run ends as it
// did before the retries, before the holder lets go. The data file and the new
// file are the run's own from the start: their renames are not held up.
TEST(FaultTableWin32, FileHeldByAnotherProcessForAMoment) {
  constexpr double kMoment = 0.5, kLonger = 30;
  enum class Where { kStart, kRename, kRestore };
  const std::string kept = status::ConvertedOlderKept("quirnel-1.qnb");
  struct Row {
    const char* name;
    Where where;
    double seconds;
    Outcome outcome;
    std::string status;  // empty: a failed-and-restored text
    std::string data, backup;
  } rows[] = {
      {"the data file at the start", Where::kStart, kMoment, Outcome::kConverted,
       status::kConverted, Converted(), Original()},
      {"the older backup at its rename", Where::kRename, kMoment, Outcome::kConverted, kept,
       Converted(), Original()},
      {"the backup at the restore", Where::kRestore, kMoment, Outcome::kFailedRestored, "",
       Original(), kAbsent},
      {"the data file at the start, longer", Where::kStart, kLonger, Outcome::kNothingChanged,
       status::kDataInUse, Original(), kAbsent},
      {"the older backup at its rename, longer", Where::kRename, kLonger, Outcome::kNothingChanged,
       status::kBackupInUse, Original(), Older()},
      {"the backup at the restore, longer", Where::kRestore, kLonger, Outcome::kFailedNotRestored,
       status::kFailedNotRestored, kAbsent, Original()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, Original());
    if (row.where == Where::kRename) WriteBytes(dir / kBackupFileName, Older());
    std::unique_ptr<Holder> holder;
    auto hold = [&](const std::string& path) {
      holder = std::make_unique<Holder>(path, row.seconds);
      ASSERT_TRUE(holder->held());
    };
    FaultyFileSystem fs;
    std::size_t renames = 0;
    // The older backup's rename aside; the way back's rename after the new
    // file's failed.
    const std::size_t held_rename = row.where == Where::kRename ? 1 : 3;
    fs.before_rename = [&](const std::string& from) {
      if (++renames == held_rename) hold(from);
    };
    if (row.where == Where::kStart) hold(dir / kDataFileName);
    if (row.where == Where::kRestore) fs.FailAt(FileOp::kRename, 2);
    RecordingHost host;
    DataFileConversion conversion(fs);
    Outcome outcome = conversion.Run(dir.path(), host).outcome;
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->StillHolding(), row.seconds == kLonger) << "bounded";
    holder.reset();
    EXPECT_EQ(outcome, row.outcome) << host.status;
    if (row.status.empty()) {
      EXPECT_TRUE(host.status.starts_with(status::kFailedRestoredBefore)) << host.status;
    } else {
      EXPECT_EQ(host.status, row.status);
    }
    EXPECT_TRUE(Describe(dir / kDataFileName) == row.data) << "quirnel.qnl";
    EXPECT_TRUE(Describe(dir / kBackupFileName) == row.backup) << "quirnel.qnb";
  }
}

// Regression: an older backup held by another program that shares deleting
// was "erased" (delete pending), the rename then failed, the run said nothing
// had changed, and the backup vanished when the other program closed it. Now
// it is only renamed, which such a holder allows, and keeps its records under
// the free name; a copy of the data file too, since the holder may write it
// and the run cannot read it to compare.
TEST(FaultTableWin32, OlderBackupHeldWithDeleteSharing) {
  for (const std::string* older : {&Older(), &Original()}) {
    SCOPED_TRACE(older == &Older() ? "another old file" : "a copy of the data file");
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, Original());
    WriteBytes(dir / kBackupFileName, *older);
    RecordingHost host;
    DataFileConversion conversion;
    {
      Holder holder(dir / kBackupFileName, 30, /*shared=*/true);
      ASSERT_TRUE(holder.held());
      EXPECT_EQ(conversion.Run(dir.path(), host).outcome, Outcome::kConverted);
    }
    EXPECT_EQ(host.status, status::ConvertedOlderKept("quirnel-1.qnb"));
    EXPECT_TRUE(Describe(dir / kBackupFileName) == Original());
    EXPECT_TRUE(Describe(dir / "quirnel-1.qnb") == *older) << "still there once let go";
  }
}

// A disk that fills while the run writes, after its check of the free space:
// another program takes the rest of a small file system. The wine_faults case
// disk_fills_during_run mounts one and names it in QNL_SMALL_DISK.
TEST(FaultTableWin32, DiskFillsDuringTheRun) {
  const char* small = std::getenv("QNL_SMALL_DISK");
  if (small == nullptr) GTEST_SKIP() << "no small file system named in QNL_SMALL_DISK";
  const std::string dir = small;
  const std::string original = PlausibleOldFile(80);
  WriteBytes(dir + "/" + kDataFileName, original);
  FaultyFileSystem filling;
  filling.before_create = [&](const std::string&) { FillUp(dir); };
  RecordingHost host;
  DataFileConversion conversion(filling);
  EXPECT_EQ(conversion.Run(dir, host).outcome, Outcome::kFailedUnchanged);
  EXPECT_EQ(host.status, status::FailedRestored(status::kReasonDiskFull));
  EXPECT_TRUE(Describe(dir + "/" + kDataFileName) == original);
  EXPECT_EQ(Describe(dir + "/" + kBackupFileName), kAbsent);
}

// An old program without a manifest wrote the user's records into the
// VirtualStore; the copy in the Program Files folder is stale and stays as it
// is. Both folders are made in the Wine prefix. A 32-bit process on 64-bit
// Windows sees both Program Files folders: ProgramFiles names the "(x86)" one
// there and ProgramW6432 the other, and each has its own VirtualStore folder.
TEST(FaultTableWin32, CurrentDataInTheVirtualStore) {
  namespace fs = std::filesystem;
  auto environment = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  const std::string native_folder = environment("ProgramW6432");
  const std::string program_files =
      native_folder.empty() ? environment("ProgramFiles") : native_folder;
  const std::string program_files_x86 = environment("ProgramFiles(x86)");
  const std::string local_app_data = environment("LOCALAPPDATA");
  ASSERT_FALSE(program_files.empty());
  ASSERT_FALSE(program_files_x86.empty());
  ASSERT_FALSE(local_app_data.empty());
  // Windows keeps the path below the drive: C:\X\Y is stored as VirtualStore\X\Y.
  auto store_of = [&](const std::string& install) {
    return local_app_data + "\\VirtualStore" + install.substr(install.find('\\'));
  };
  const std::string app = "\\qnl-test-" + std::to_string(::GetCurrentProcessId());
  const std::string older = PlausibleOldFile(3, 7);
  struct Row {
    const char* name;
    std::string install;  // where the run works
    std::string stored;   // where the virtualised program wrote, or ""
    Outcome outcome;
    std::string status;
    bool current = false;    // run in the current directory, as the window does
    bool stale_copy = true;  // a quirnel.qnl in the installation folder too
  } rows[] = {
      {"Program Files", program_files + app, store_of(program_files + app),
       Outcome::kNothingChanged, status::kInVirtualStore},
      {"Program Files, the current directory", program_files + app, store_of(program_files + app),
       Outcome::kNothingChanged, status::kInVirtualStore, true},
      {"only in the VirtualStore (the old program created the file)", program_files + app,
       store_of(program_files + app), Outcome::kNothingChanged, status::kInVirtualStore, false,
       false},
      {"Program Files (x86)", program_files_x86 + app, store_of(program_files_x86 + app),
       Outcome::kNothingChanged, status::kInVirtualStore},
      {"Program Files (x86), the current directory", program_files_x86 + app,
       store_of(program_files_x86 + app), Outcome::kNothingChanged, status::kInVirtualStore, true},
      {"a subfolder, named in other case", "C:\\PROGRAM FILES" + app + "\\Daten",
       store_of("C:\\Program Files" + app + "\\Daten"), Outcome::kNothingChanged,
       status::kInVirtualStore},
      {"nothing in the VirtualStore", program_files + app, "", Outcome::kConverted,
       status::kConverted},
      {"a folder beside Program Files", program_files + " Extra" + app,
       store_of(program_files + " Extra" + app), Outcome::kConverted, status::kConverted},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::create_directories(fs::u8path(row.install));
    if (row.stale_copy) WriteBytes(row.install + "\\" + kDataFileName, Original());
    if (!row.stored.empty()) {
      fs::create_directories(fs::u8path(row.stored));
      WriteBytes(row.stored + "\\" + kDataFileName, older);
    }
    RecordingHost host;
    DataFileConversion conversion;
    const fs::path was = fs::current_path();
    if (row.current) fs::current_path(fs::u8path(row.install));
    const Outcome outcome = conversion.Run(row.current ? "" : row.install, host).outcome;
    fs::current_path(was);
    const std::string data = Describe(row.install + "\\" + kDataFileName);
    const std::string backup = Describe(row.install + "\\" + kBackupFileName);
    const std::string in_store =
        row.stored.empty() ? kAbsent : Describe(row.stored + "\\" + kDataFileName);
    for (const std::string& folder : {row.install, row.stored})
      if (!folder.empty()) fs::remove_all(fs::u8path(folder));
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(host.status, row.status);
    const bool converted = row.outcome == Outcome::kConverted;
    EXPECT_TRUE(data == (converted ? Converted() : row.stale_copy ? Original() : kAbsent));
    EXPECT_TRUE(backup == (converted ? Original() : kAbsent));
    EXPECT_TRUE(in_store == (row.stored.empty() ? kAbsent : older)) << "left as it was";
  }
}

}  // namespace
}  // namespace qnl::testing
