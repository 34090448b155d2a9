// A folder taken back stays so: its marker keeps the run and its forecast
// from changing anything, and the forecast tells what the take-back kept.
#include "taken_back_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "all_status_texts.h"
#include "conversion.h"
#include "directory_state.h"
#include "recording_host.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"

namespace qnl {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr char kKept[] = "quirnel-v8-20261218-064500.qnl";

enum class Marker { kPlainFile, kDirectory, kLinkToAFile, kDanglingLink, kAbsent };

// Puts the marker under its name; false where the platform makes no link.
bool PutMarker(const ScratchDirectory& dir, Marker marker) {
  const fs::path path = fs::u8path(dir / kTakenBackMarkerName);
  std::error_code error;
  switch (marker) {
    case Marker::kPlainFile:
      WriteBytes(dir / kTakenBackMarkerName, "Zurückgenommen\r\n");
      break;
    case Marker::kDirectory:
      fs::create_directory(path);
      break;
    case Marker::kLinkToAFile:
      fs::create_symlink(kKept, path, error);
      break;
    case Marker::kDanglingLink:
      fs::create_symlink("nowhere", path, error);
      break;
    case Marker::kAbsent:
      break;
  }
  return !error;
}

// Each folder a take-back may leave, under each marker: the run and the
// forecast refuse alike and nothing changes while anything lies under the
// marker's name; without it the run does what it would anywhere.
TEST(TakenBackFolder, WhileTheMarkerLiesThereNothingChanges) {
  const std::string original = PlausibleOldFile(23);
  const std::string converted = ReferenceConversion(original);
  const struct Folder {
    const char* name;
    FileState files;
    std::string without_marker;  // the run's status; "" where it converts
    bool resumes;
    const char* with_marker;  // the status beside a plain marker
  } folders[] = {
      {"taken back",
       {{kDataFileName, original}, {kKept, converted}},
       "",
       false,
       status::kTakenBack},
      // Regression: a folder taken back by hand was converted again by the
      // next batch run.
      {"the original still under the backup's name",
       {{kBackupFileName, original}, {kKept, converted}},
       "",
       true,
       status::kHalfTakenBack},
      {"converted, version 8 kept beside it as well",
       {{kDataFileName, converted}, {kBackupFileName, original}, {kKept, converted}},
       status::kAlreadyConverted,
       false,
       status::kTakenBack},
  };
  const struct {
    const char* name;
    Marker marker;
    const char* status;  // nullptr: as without a marker
  } markers[] = {
      {"a plain file", Marker::kPlainFile, status::kTakenBack},
      {"a directory", Marker::kDirectory, status::kMarkerNotAFile},
      {"a link to a file", Marker::kLinkToAFile, status::kMarkerNotAFile},
      {"a dangling link", Marker::kDanglingLink, status::kMarkerNotAFile},
      {"absent", Marker::kAbsent, nullptr},
  };
  for (const Folder& folder : folders) {
    for (const auto& m : markers) {
      SCOPED_TRACE(std::string(folder.name) + ", the marker " + m.name);
      ScratchDirectory dir;
      Put(dir, folder.files);
      if (!PutMarker(dir, m.marker)) continue;  // no links under Wine
      const FileState before = Snapshot(dir);
      const std::string want = m.marker == Marker::kPlainFile ? folder.with_marker
                               : m.status                     ? m.status
                                                              : folder.without_marker;
      const bool converts = want.empty();

      const DataFileConversion::Forecast forecast = DataFileConversion().Check(dir.path());
      EXPECT_EQ(forecast.status, want);
      EXPECT_EQ(forecast.outcome == Outcome::kConverted, converts);
      EXPECT_EQ(forecast.finishes_interrupted_run, converts && folder.resumes);
      ASSERT_EQ(forecast.version8_kept.size(), 1u);
      EXPECT_EQ(forecast.version8_kept[0].name, kKept);
      EXPECT_EQ(forecast.version8_kept[0].size, converted.size());
      EXPECT_TRUE(Snapshot(dir) == before);

      RecordingHost host;
      const RunResult result = DataFileConversion().Run(dir.path(), host);
      EXPECT_EQ(host.status, converts ? status::kConverted : want);
      if (!converts) {
        EXPECT_EQ(result.outcome, Outcome::kNothingChanged);
        EXPECT_TRUE(Snapshot(dir) == before);
      }
      EXPECT_TRUE(ReadBytes(dir / kKept) == converted) << "the kept version 8 is never touched";
      if (m.status) {
        const status::StatusKey key = status::KeyOfStatus(want);
        EXPECT_EQ(key.key, m.marker != Marker::kPlainFile   ? "ZURUECK_KEINE_DATEI"
                           : want == status::kHalfTakenBack ? "ZURUECKNEHMEN_HALB"
                                                            : "GESPERRT_ZURUECKGENOMMEN");
        EXPECT_EQ(key.exit_code, exit_code::kFixable);
      }
    }
  }
}

// The forecast names each quirnel-v8-*.qnl with its size, and what is no
// plain file without one; other names are not the take-back's.
TEST(TakenBackFolder, TheForecastListsWhatATakeBackKept) {
  ScratchDirectory dir;
  Put(dir, {{kDataFileName, PlausibleOldFile(3)},
            {"quirnel-v8-20261218-064500.qnl", std::string(11824, '\0')},
            {"quirnel-v8-20270105-101010.qnl", std::string(2 * 11824, '\0')},
            {"quirnel-v8.qnl", "by hand, before"},
            {"quirnel-v8-20261218-064500.qnb", "another kind"}});
  fs::create_directory(fs::u8path(dir / "quirnel-v8-ordner.qnl"));
  const DataFileConversion::Forecast forecast = DataFileConversion().Check(dir.path());
  EXPECT_EQ(forecast.outcome, Outcome::kConverted) << forecast.status;
  ASSERT_EQ(forecast.version8_kept.size(), 3u);
  EXPECT_EQ(forecast.version8_kept[0].name, "quirnel-v8-20261218-064500.qnl");
  EXPECT_EQ(forecast.version8_kept[0].size, 11824u);
  EXPECT_EQ(forecast.version8_kept[1].name, "quirnel-v8-20270105-101010.qnl");
  EXPECT_EQ(forecast.version8_kept[1].size, 2u * 11824);
  EXPECT_EQ(forecast.version8_kept[2].name, "quirnel-v8-ordner.qnl");
  EXPECT_FALSE(forecast.version8_kept[2].size.has_value());

  ScratchDirectory empty;
  EXPECT_TRUE(DataFileConversion().Check(empty.path()).version8_kept.empty());
}

}  // namespace
}  // namespace qnl
