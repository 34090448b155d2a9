// qnlconv --zuruecknehmen: from each state a take-back can leave, and past
// what may lie under its names.
#include "take_back.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conversion.h"
#include "data_file_names.h"
#include "directory_state.h"
#include "recording_host.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"

namespace qnl {
namespace {

using namespace testing;

// kDated carries the date and time of kNow, the name a take-back begun in these tests gives the
// version-8 file. kEarlier belongs to one begun the day before, so the name found afterwards shows
// whether a run started anew or finished the earlier one.
constexpr char kNow[] = "2026-12-18 06:15:00 +01:00";
constexpr char kDated[] = "quirnel-v8-20261218-061500.qnl";
constexpr char kEarlier[] = "quirnel-v8-20261217-090000.qnl";

// Time and run id are fixed, which makes the dated name and the marker's contents predictable.
TakeBackResult TakeBackIn(const ScratchDirectory& dir, bool despite_changes = false) {
  return TakeBack(NativeFileSystem(), dir.path(),
                  {despite_changes, "20261218-061500-abcdef", kNow, "qnlconv test"});
}

// The marker of a take-back begun the day before, with its last two fields empty. The cases that
// finish from it show that those fields are not needed to go on.
std::string MarkerNaming(const std::string& version8_name) {
  return MarkerText({"2026-12-17 09:00:00 +01:00", "20261217-090000-123456", "qnlconv test",
                     version8_name, "", ""});
}

// The states follow the order of the steps: the marker is written, the version-8 file gets its
// dated name, then the backup gets the data file's name. Where a readable marker is found, the run
// finishes under the name it gives, kEarlier. Where there is none, or one cut off after 60 bytes,
// it begins again under kDated. The refusals must leave the files as they were.
TEST(TakeBack, FinishesFromEveryStateItsStepsLeave) {
  const std::string original = PlausibleOldFile(30, 4);
  const std::string converted = ReferenceConversion(original);
  // The first two converted records are appended once more, so the file has 32 records where the
  // backup has 30; the refusal reports these as the 2 in ChangedSince(0, 2, 0).
  const std::string changed = converted + converted.substr(0, 2 * 11824);
  struct Case {
    const char* name;
    FileState before;
    bool despite_changes;
    std::string status;
    FileState after;  // the marker aside, which must be there afterwards
  } cases[] = {
      {"an untouched conversion",
       {{kDataFileName, converted}, {kBackupFileName, original}},
       false,
       status::TakenBack(kDated),
       {{kDataFileName, original}, {kDated, converted}}},
      {"changed since: refused",
       {{kDataFileName, changed}, {kBackupFileName, original}},
       false,
       status::ChangedSince(0, 2, 0),
       {{kDataFileName, changed}, {kBackupFileName, original}}},
      {"changed since, taken back when told",
       {{kDataFileName, changed}, {kBackupFileName, original}},
       true,
       status::TakenBack(kDated),
       {{kDataFileName, original}, {kDated, changed}}},
      {"the marker written, nothing renamed",
       {{kDataFileName, converted},
        {kBackupFileName, original},
        {kTakenBackMarkerName, MarkerNaming(kEarlier)}},
       false,
       status::TakenBack(kEarlier),
       {{kDataFileName, original}, {kEarlier, converted}}},
      {"halfway: the version-8 file under its dated name",
       {{kEarlier, converted},
        {kBackupFileName, original},
        {kTakenBackMarkerName, MarkerNaming(kEarlier)}},
       false,
       status::TakenBack(kEarlier),
       {{kDataFileName, original}, {kEarlier, converted}}},
      {"taken back",
       {{kDataFileName, original},
        {kEarlier, converted},
        {kTakenBackMarkerName, MarkerNaming(kEarlier)}},
       false,
       status::kAlreadyTakenBack,
       {{kDataFileName, original}, {kEarlier, converted}}},
      {"taken back by hand, an empty marker",
       {{kDataFileName, original}, {"quirnel-v8.qnl", converted}, {kTakenBackMarkerName, ""}},
       false,
       status::kAlreadyTakenBack,
       {{kDataFileName, original}, {"quirnel-v8.qnl", converted}}},
      {"a marker torn before it was synced: begun again",
       {{kDataFileName, converted},
        {kBackupFileName, original},
        {kTakenBackMarkerName, MarkerNaming(kEarlier).substr(0, 60)}},
       false,
       status::TakenBack(kDated),
       {{kDataFileName, original}, {kDated, converted}}},
      {"not converted",
       {{kDataFileName, original}, {kBackupFileName, original}},
       false,
       status::kTakeBackNotVersion8,
       {{kDataFileName, original}, {kBackupFileName, original}}},
      {"no backup",
       {{kDataFileName, converted}},
       false,
       status::kTakeBackNoBackup,
       {{kDataFileName, converted}}},
      {"a marker beside version 8 alone that names a file not there",
       {{kDataFileName, converted}, {kTakenBackMarkerName, MarkerNaming(kEarlier)}},
       false,
       status::kMarkerMismatch,
       {{kDataFileName, converted}}},
      {"a marker that names a file not there",
       {{kBackupFileName, original}, {kTakenBackMarkerName, MarkerNaming(kEarlier)}},
       false,
       status::kMarkerMismatch,
       {{kBackupFileName, original}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, c.before);
    const TakeBackResult r = TakeBackIn(dir, c.despite_changes);
    EXPECT_EQ(r.status, c.status);
    FileState after = Snapshot(dir);
    // Taking the marker out of the snapshot lets the rest be compared with after, and the count
    // erased tells whether it was there.
    const bool marked = after.erase(kTakenBackMarkerName) == 1;
    // A marker that was there must stay, even a torn or mismatched one as far as its name goes,
    // and a take-back must leave one. A refusal that found none must not add one.
    EXPECT_EQ(marked, c.before.count(kTakenBackMarkerName) == 1 || r.taken_back);
    EXPECT_EQ(after, c.after);
    // The marker names the dated file and both checksums of a take-back begun here.
    if (r.taken_back && c.before.count(kTakenBackMarkerName) == 0) {
      const TakeBackMarker m = ReadMarkerText(ReadBytes(dir / kTakenBackMarkerName));
      EXPECT_EQ(m.version8_name, kDated);
      EXPECT_EQ(m.run_id, "20261218-061500-abcdef");
      // A SHA-256 checksum is 32 bytes, so 64 hexadecimal digits.
      EXPECT_EQ(m.version8_sha256.size(), 64u);
      EXPECT_EQ(m.original_sha256.size(), 64u);
    }
  }
}

// A run, and the window at its start, never take a take-back stopped halfway
// for an interrupted conversion: its backup is the original it gives back.
TEST(TakeBack, ARunLeavesATakeBackStoppedHalfwayAlone) {
  const std::string original = PlausibleOldFile(12, 2);
  ScratchDirectory dir;
  // There is no file under the data file's name here: the version-8 file has left it and the
  // backup has not yet taken it. Only the marker sets this apart from a conversion that was cut
  // short.
  const FileState half = {{kEarlier, ReferenceConversion(original)},
                          {kBackupFileName, original},
                          {kTakenBackMarkerName, MarkerNaming(kEarlier)}};
  Put(dir, half);
  DataFileConversion conversion;
  // Asked before the run, on the untouched state, as the window does at its start.
  EXPECT_FALSE(conversion.FindsInterruptedRun(dir.path()));
  RecordingHost host;
  EXPECT_EQ(conversion.Run(dir.path(), host).outcome, Outcome::kNothingChanged);
  EXPECT_EQ(host.status, status::kHalfTakenBack);
  FileState after = Snapshot(dir);
  // The run's log may be added; beyond it the directory must be as before.
  after.erase("quirnel-konverter.log");
  EXPECT_EQ(after, half);
}

// Nothing under the marker's or the version-8 file's name is followed or
// moved: a link or a folder there is refused, and what it leads to stays.
// Links are made on POSIX only (Wine's own are host links, planted_names).
TEST(TakeBack, FollowsNoNamePlantedUnderItsOwn) {
  namespace fs = std::filesystem;
  const std::string original = PlausibleOldFile(8, 6);
  const std::string converted = ReferenceConversion(original);
  struct Case {
    const char* name;
    // Put in place first; the planted name is not among them, so making the link or folder meets
    // no existing file.
    FileState files;
    const char* planted;  // the name a link or a folder lies under
    bool folder;
    const char* status;
  } cases[] = {
      {"a link as the marker",
       {{kDataFileName, converted}, {kBackupFileName, original}},
       kTakenBackMarkerName,
       false,
       status::kMarkerNotAFile},
      {"a folder as the marker",
       {{kDataFileName, converted}, {kBackupFileName, original}},
       kTakenBackMarkerName,
       true,
       status::kMarkerNotAFile},
      {"a link under the dated name",
       {{kDataFileName, converted}, {kBackupFileName, original}},
       kDated,
       false,
       status::kVersion8NameTaken},
      {"a folder under the dated name",
       {{kDataFileName, converted}, {kBackupFileName, original}},
       kDated,
       true,
       status::kVersion8NameTaken},
      {"halfway, a link under the name the marker gives",
       {{kBackupFileName, original}, {kTakenBackMarkerName, MarkerNaming(kEarlier)}},
       kEarlier,
       false,
       status::kMarkerMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    if (!c.folder) continue;
#endif
    // The link's target lies in a second directory, outside the one the take-back works in, so
    // whatever reaches it came through the link.
    ScratchDirectory dir, elsewhere;
    Put(dir, c.files);
    WriteBytes(elsewhere / "target", "someone else's");
    if (c.folder)
      fs::create_directory(fs::u8path(dir / c.planted));
    else
      fs::create_symlink(fs::u8path(elsewhere / "target"), fs::u8path(dir / c.planted));
    // Taken after the planting, so that the comparison below covers the complete state the
    // take-back met. A refusal that had already written a marker or renamed a file would show.
    const FileState before = Snapshot(dir);
    EXPECT_EQ(TakeBackIn(dir).status, c.status);
    EXPECT_EQ(Snapshot(dir), before);
    // Checked on its own, because the snapshot covers the other directory: a marker written
    // through the link would replace this text.
    EXPECT_EQ(ReadBytes(elsewhere / "target"), "someone else's");
  }
}

}  // namespace
}  // namespace qnl
