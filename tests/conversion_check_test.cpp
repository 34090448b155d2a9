// What a front end learns of a run besides its status, and the check that
// foretells a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "conversion.h"
#include "directory_state.h"
#include "faulty_file_system.h"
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
    EXPECT_EQ(fs.UpdateOpens(), 0u);
    for (FileOp op : {FileOp::kCreate, FileOp::kWrite, FileOp::kSync, FileOp::kErase,
                      FileOp::kRename, FileOp::kSyncDirectory})
      EXPECT_EQ(fs.Calls(op), 0u) << static_cast<int>(op);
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

}  // namespace
}  // namespace qnl
