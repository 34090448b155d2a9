// A table of faults: each row arranges a directory, runs the conversion in it
// and states the outcome, the status and the bytes under both names afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion.h"
#include "recording_host.h"
#include "reference_conversion.h"
#include "robustness.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"

namespace qnl::testing {

// What the rows work with: an original of 100 old records (four batches), an
// older backup, and the original's conversion.
inline const std::string& Original() {
  static const std::string bytes = PlausibleOldFile(100);
  return bytes;
}
inline const std::string& Older() {
  static const std::string bytes = PlausibleOldFile(5, 9);
  return bytes;
}
inline const std::string& Converted() {
  static const std::string bytes = ReferenceConversion(Original());
  return bytes;
}

struct FaultRow {
  const char* name;
  // Sets the directory up; returns false where the platform cannot, and the
  // row is skipped. May point fs at a wrapper of its own.
  std::function<bool(const ScratchDirectory& dir, FileSystem*& fs)> arrange;
  Outcome outcome;
  std::string status;        // empty: a failed-and-restored text
  std::string data, backup;  // as Describe gives them afterwards
  std::function<void(const ScratchDirectory& dir)> undo = nullptr;
};

// Runs every row in a fresh directory; returns the names of the skipped rows.
inline std::vector<std::string> RunFaultRows(const std::vector<FaultRow>& rows) {
  std::vector<std::string> skipped;
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDirectory dir;
    FileSystem* fs = &NativeFileSystem();
    if (!row.arrange(dir, fs)) {
      skipped.emplace_back(row.name);
      continue;
    }
    RecordingHost host;
    DataFileConversion conversion(*fs);
    Outcome outcome = conversion.Run(dir.path(), host).outcome;
    std::string data = Describe(dir / kDataFileName);
    std::string backup = Describe(dir / kBackupFileName);
    if (row.undo) row.undo(dir);
    EXPECT_EQ(outcome, row.outcome);
    if (row.status.empty()) {
      EXPECT_TRUE(host.status.starts_with(status::kFailedRestoredBefore)) << host.status;
    } else {
      EXPECT_EQ(host.status, row.status);
    }
    EXPECT_EQ(host.disabled, 1);
    // Sizes first: a mismatch of a few megabytes is no use printed out.
    EXPECT_EQ(data.size(), row.data.size());
    EXPECT_TRUE(data == row.data) << "quirnel.qnl";
    EXPECT_EQ(backup.size(), row.backup.size());
    EXPECT_TRUE(backup == row.backup) << "quirnel.qnb";
  }
  for (const std::string& name : skipped) std::printf("skipped row: %s\n", name.c_str());
  return skipped;
}

}  // namespace qnl::testing
