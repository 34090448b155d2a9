// What a front end learns of a run besides its status, and the check that
// foretells a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "conversion.h"
#include "directory_state.h"
#include "faulty_file_system.h"
#include "os_errors.h"
#include "recording_host.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"

namespace qnl {
namespace {

using namespace testing;

using Files = FileState;

// Exactly these files, with these bytes, lie in the directory.
void ExpectOnly(const ScratchDirectory& dir, const Files& files) {
  EXPECT_TRUE(Snapshot(dir) == files);
}

// The command line names the directory after these runs; the status line of
// the window does not need to.
TEST(ConversionResult, TellsWhetherTheRunEndedWithoutADataFile) {
  const std::string original = PlausibleOldFile(4);
  struct Case {
    const char* name;
    Files files;
    bool data_is_directory, held_by_another_run;
    bool ended_without;
  } cases[] = {
      {"no data file", {}, false, false, true},
      {"only a backup that is not old",
       {{kBackupFileName, ReferenceConversion(original)}},
       false,
       false,
       true},
      {"a directory under the data file's name", {}, true, false, true},
      {"converted", {{kDataFileName, original}}, false, false, false},
      {"version 8", {{kDataFileName, ReferenceConversion(original)}}, false, false, false},
      {"no data file, but another run holds the directory", {}, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, c.files);
    if (c.data_is_directory)
      std::filesystem::create_directory(std::filesystem::u8path(dir / kDataFileName));
    std::unique_ptr<DirectoryLock> other;
    if (c.held_by_another_run) {
      LockedDirectory locked = NativeFileSystem().LockDirectory(dir.path());
      ASSERT_TRUE(locked);
      other = std::move(*locked);
    }
    RecordingHost host;
    DataFileConversion conversion;
    EXPECT_EQ(conversion.Run(dir.path(), host).ended_without_data_file, c.ended_without)
        << host.status;
  }
}

// Each state as a check finds it; the check changes nothing and opens nothing
// that may write, and the run after it reaches what the check foretold.
TEST(ConversionCheck, ForetellsTheRunAndChangesNothing) {
  const std::string original = PlausibleOldFile(23) + std::string(100, 'x');  // a torn tail
  const std::string converted = ReferenceConversion(original);
  struct Case {
    const char* name;
    Files files;
    Outcome outcome;
    std::string status;  // empty: the run converts
    bool finishes_interrupted_run;
  } cases[] = {
      {"a plain old file", {{kDataFileName, original}}, Outcome::kConverted, "", false},
      {"an old file beside an older backup",
       {{kDataFileName, original}, {kBackupFileName, PlausibleOldFile(5, 9)}},
       Outcome::kConverted,
       "",
       false},
      {"already converted",
       {{kDataFileName, converted}, {kBackupFileName, original}},
       Outcome::kNothingChanged,
       status::kAlreadyConverted,
       false},
      {"version 8",
       {{kDataFileName, converted}},
       Outcome::kNothingChanged,
       status::kVersion8,
       false},
      {"interrupted before the new file",
       {{kBackupFileName, original}},
       Outcome::kConverted,
       "",
       true},
      {"interrupted while writing",
       {{kNewFileName, converted.substr(0, 30000)}, {kBackupFileName, original}},
       Outcome::kConverted,
       "",
       true},
      {"no data file", {}, Outcome::kNothingChanged, status::kNoDataFile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, c.files);
    FaultyFileSystem fs;
    const DataFileConversion::Forecast forecast = DataFileConversion(fs).Check(dir.path());
    EXPECT_EQ(forecast.outcome, c.outcome);
    EXPECT_EQ(forecast.status, c.status);
    EXPECT_EQ(forecast.finishes_interrupted_run, c.finishes_interrupted_run);
    EXPECT_EQ(forecast.has_backup, c.files.contains(kBackupFileName));
    if (c.outcome == Outcome::kConverted) {
      EXPECT_EQ(forecast.records, 23);
      EXPECT_EQ(forecast.new_size, converted.size());
    } else {
      EXPECT_EQ(forecast.records, -1);
    }
    EXPECT_TRUE(forecast.free_bytes.has_value());

    EXPECT_EQ(fs.Calls(FileOp::kLock), 1u) << "takes the run's lock";
    // What the run needs, tried with the rights of whoever asks: the data file
    // opened as the run opens it, a file created in the folder that leaves no
    // name, so that a kill leaves none either.
    const bool converts = c.outcome == Outcome::kConverted;
    EXPECT_EQ(fs.UpdateOpens(), c.files.contains(kDataFileName) ? 1u : 0u);
    EXPECT_EQ(fs.Calls(FileOp::kCreate), converts ? 1u : 0u);
    for (FileOp op :
         {FileOp::kErase, FileOp::kWrite, FileOp::kSync, FileOp::kRename, FileOp::kSyncDirectory})
      EXPECT_EQ(fs.Calls(op), 0u) << static_cast<int>(op);
    // The file it tried is gone, and a stale quirnel.neu is untouched.
    ExpectOnly(dir, c.files);

    RecordingHost host;
    EXPECT_EQ(DataFileConversion().Run(dir.path(), host).outcome, c.outcome);
    if (c.outcome == Outcome::kConverted) {
      EXPECT_TRUE(ReadBytes(dir / kDataFileName) == converted);
    } else {
      EXPECT_EQ(host.status, c.status);
    }
  }
}

// What becomes of an older backup: a copy of the data file goes, anything
// else keeps a free name.
TEST(ConversionCheck, TellsWhatBecomesOfAnOlderBackup) {
  const std::string original = PlausibleOldFile(23);
  struct Case {
    const char* name;
    std::string older;
    bool erased;
    std::string kept_as;
  } cases[] = {
      {"a copy", original, true, ""},
      {"another old file", PlausibleOldFile(5, 9), false, "quirnel-1.qnb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const Files files = {{kDataFileName, original}, {kBackupFileName, c.older}};
    Put(dir, files);
    const DataFileConversion::Forecast forecast = DataFileConversion().Check(dir.path());
    EXPECT_EQ(forecast.older_backup_erased, c.erased);
    EXPECT_EQ(forecast.older_kept_as, c.kept_as);
    ExpectOnly(dir, files);
  }
}

// The forecast meets what the run meets: each refusal of the system comes
// with the run's own text and cause, and the run after it says the same.
// Regression: a user who could read but not write the data file was told
// "würde konvertieren", and the run then refused.
TEST(ConversionCheck, ForetellsWhatTheSystemRefusesTheRun) {
  const std::string original = PlausibleOldFile(23);
  const Files data = {{kDataFileName, original}};
  const Files stale = {{kDataFileName, original}, {kNewFileName, std::string(500, 'n')}};
  const Files interrupted = {{kBackupFileName, original}};
  struct Case {
    const char* name;
    Files files;
    FileOp op;
    int code;
    std::string status;
    bool read_only_mark = false;
  } cases[] = {
      {"the data file refused by the folder's rights", data, FileOp::kOpen, kDenied,
       status::kNoWriteRights},
      {"the data file refused, marked read-only", data, FileOp::kOpen, kDenied,
       status::kDataReadOnly, true},
      {"the data file held by another program", data, FileOp::kOpen, kInUse, status::kDataInUse},
      {"a folder that takes no new file", data, FileOp::kCreate, kDenied, status::kNoWriteRights},
      {"the same beside a stale new file", stale, FileOp::kCreate, kDenied, status::kNoWriteRights},
      {"the same for an interrupted run", interrupted, FileOp::kCreate, kDenied,
       status::kNoWriteRights},
      {"a full disk", data, FileOp::kCreate, kDiskFull,
       status::FailedRestored(status::kReasonDiskFull)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, c.files);
    const auto data_path = std::filesystem::u8path(dir / kDataFileName);
    if (c.read_only_mark)
      std::filesystem::permissions(data_path, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    FaultyFileSystem fs;
    fs.FailAt(c.op, 1, true, c.code);
    const DataFileConversion::Forecast forecast = DataFileConversion(fs).Check(dir.path());
    EXPECT_EQ(forecast.outcome, Outcome::kNothingChanged);
    EXPECT_EQ(forecast.status, c.status);
    EXPECT_EQ(forecast.cause.error.op, c.op);
    EXPECT_EQ(forecast.cause.error.code, c.code);
    ExpectOnly(dir, c.files);

    FaultyFileSystem run_fs;
    run_fs.FailAt(c.op, 1, true, c.code);
    RecordingHost host;
    DataFileConversion(run_fs).Run(dir.path(), host);
    EXPECT_EQ(host.status, c.status);
    if (c.read_only_mark)
      std::filesystem::permissions(data_path, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add);
  }
}

// Regression: a killed forecast left quirnel-pruefung.neu, and beside a stale
// quirnel.neu every later forecast said "Schreibfehler" while the run
// converted. Whatever lies under the forecast's name changes no verdict and
// is left as it is; the run erases a plain file there as its own leftover.
TEST(ConversionCheck, ANameLeftOrPlantedUnderTheProbeChangesNoVerdict) {
  const std::string original = PlausibleOldFile(23);
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder planted" : "a probe a killed forecast left");
    ScratchDirectory dir;
    Files files = {{kDataFileName, original}, {kNewFileName, std::string(500, 'n')}};
    if (!folder) files[kProbeFileName] = "";
    Put(dir, files);
    const auto probe = std::filesystem::u8path(dir / kProbeFileName);
    if (folder) std::filesystem::create_directory(probe);
    const DataFileConversion::Forecast forecast = DataFileConversion().Check(dir.path());
    EXPECT_EQ(forecast.outcome, Outcome::kConverted) << forecast.status;
    Files expected = files;
    if (folder) expected[kProbeFileName] = kDirectory;
    ExpectOnly(dir, expected);

    RecordingHost host;
    EXPECT_EQ(DataFileConversion().Run(dir.path(), host).outcome, Outcome::kConverted);
    EXPECT_EQ(std::filesystem::exists(probe), folder) << "a plain leftover goes, a folder stays";
  }
}

// Regression: --pruefen ("ändert sonst nichts") erased a plain quirnel.lck of
// any content. One that reads as no holder's keeps its bytes; a run takes it
// over as before.
TEST(ConversionCheck, LeavesALockFileThatIsNotTheProgramsAsItIs) {
  ScratchDirectory dir;
  const Files files = {{kDataFileName, PlausibleOldFile(3)},
                       {kLockFileName, "Notizen von Meier\r\n"}};
  Put(dir, files);
  const DataFileConversion::Forecast forecast = DataFileConversion().Check(dir.path());
  EXPECT_EQ(forecast.outcome, Outcome::kConverted) << forecast.status;
  ExpectOnly(dir, files);
}

TEST(ConversionCheck, WhileARunHoldsTheDirectoryTellsSo) {
  ScratchDirectory dir;
  const Files files = {{kDataFileName, PlausibleOldFile(3)}};
  Put(dir, files);
  LockedDirectory run = NativeFileSystem().LockDirectory(dir.path());
  ASSERT_TRUE(run);
  const DataFileConversion::Forecast forecast = DataFileConversion().Check(dir.path());
  EXPECT_EQ(forecast.outcome, Outcome::kNothingChanged);
  EXPECT_EQ(forecast.status, status::kAnotherRun);
  // The run's lock file lies beside the data until the run ends.
  EXPECT_TRUE(Exists(dir / kLockFileName));
  run->reset();
  ExpectOnly(dir, files);
}

// An exception stops the check before anything changed, as it stops the run,
// and its words are kept for whoever asked.
TEST(ConversionCheck, AnExceptionStopsItAndItsWordsAreKept) {
  const struct {
    const char* name;
    std::function<void()> fail;
    const char* exception;
  } cases[] = {
      {"a standard exception", [] { throw std::runtime_error("Netzlaufwerk weg"); },
       "Netzlaufwerk weg"},
      {"anything else", [] { throw 7; }, "unbekannte Ausnahme"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const Files files = {{kDataFileName, PlausibleOldFile(3)}};
    Put(dir, files);
    FaultyFileSystem fs;
    fs.before_create = [&](const std::string&) { c.fail(); };
    const DataFileConversion::Forecast forecast = DataFileConversion(fs).Check(dir.path());
    EXPECT_EQ(forecast.outcome, Outcome::kNothingChanged);
    EXPECT_EQ(forecast.status, status::kUnexpectedBeforeChange);
    EXPECT_EQ(forecast.exception, c.exception);
    ExpectOnly(dir, files);
  }
}

}  // namespace
}  // namespace qnl
