#include "conversion.h"
#include "conversion_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "directory_state.h"
#include "faulty_file_system.h"
#include "os_errors.h"
#include "recording_host.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "sha256.h"
#include "status_texts.h"

namespace qnl {
namespace {

using testing::Exists;
using testing::FaultyFileSystem;
using testing::FileState;
using testing::kDenied;
using testing::kDiskFull;
using testing::kFullForFile;
using testing::kInUse;
using testing::kLocked;
using testing::kNotFound;
using testing::kPlain;
using testing::kWriteProtected;
using testing::PlausibleOldFile;
using testing::Put;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::ReferenceConversion;
using testing::ScratchDirectory;
using testing::Snapshot;
using testing::WriteBytes;

class ConversionTest : public ::testing::Test {
 protected:
  std::string Data() const { return dir_ / kDataFileName; }
  std::string Backup() const { return dir_ / kBackupFileName; }
  Outcome Run(FileSystem& fs = NativeFileSystem()) {
    DataFileConversion conversion(fs);
    return conversion.Run(dir_.path(), host_).outcome;
  }
  // What lies in the directory, name by name.
  FileState Files() const { return Files(dir_); }
  static FileState Files(const ScratchDirectory& dir) { return Snapshot(dir); }

  ScratchDirectory dir_;
  RecordingHost host_;
};

TEST_F(ConversionTest, ConvertsRecordByRecordAndKeepsTheOriginalAsBackup) {
  const std::string original = PlausibleOldFile(300) + std::string(100, 'x');
  WriteBytes(Data(), original);
  EXPECT_EQ(Run(), Outcome::kConverted);
  EXPECT_EQ(host_.status, status::kConverted);
  EXPECT_EQ(host_.disabled, 1);
  EXPECT_EQ(host_.staged, 300) << "every record's notes go through the control";
  EXPECT_EQ(host_.progress_done, 300u);
  EXPECT_EQ(host_.progress_total, 300u);
  EXPECT_EQ(ReadBytes(Backup()), original);
  std::string converted = ReadBytes(Data());
  EXPECT_EQ(converted.size(), 300u * 11824);
  EXPECT_TRUE(converted == ReferenceConversion(original));
}

TEST_F(ConversionTest, EmptyDataFileBecomesAnEmptyNewFile) {
  WriteBytes(Data(), "");
  EXPECT_EQ(Run(), Outcome::kConverted);
  EXPECT_EQ(host_.status, status::kConverted);
  EXPECT_EQ(ReadBytes(Data()), "");
  EXPECT_EQ(ReadBytes(Backup()), "");
}

// Empty records and a damaged length byte are old data that converts, clamped.
TEST_F(ConversionTest, UnusualOldFilesConvertByteForByte) {
  for (const auto& unusual : testing::UnusualOldFiles()) {
    SCOPED_TRACE(unusual.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, unusual.bytes);
    RecordingHost host;
    DataFileConversion conversion;
    EXPECT_EQ(conversion.Run(dir.path(), host).outcome, Outcome::kConverted);
    EXPECT_EQ(host.status, status::kConverted);
    EXPECT_EQ(ReadBytes(dir / kBackupFileName), unusual.bytes);
    EXPECT_TRUE(ReadBytes(dir / kDataFileName) == ReferenceConversion(unusual.bytes));
  }
}

// Regression: an older quirnel.qnb was erased unseen, though its records may
// exist nowhere else. Only a copy of the data file goes.
TEST_F(ConversionTest, AnOlderBackupIsKeptUnderAFreeNameUnlessItIsACopy) {
  const std::string original = PlausibleOldFile(3);
  const std::string older = PlausibleOldFile(7, 99);
  const std::string version8 = ReferenceConversion(PlausibleOldFile(4, 5));
  struct Case {
    const char* name;
    FileState before;
    std::string status;
    FileState kept;  // besides quirnel.qnl and quirnel.qnb
  } cases[] = {
      {"a copy of the data file", {{kBackupFileName, original}}, status::kConverted, {}},
      {"another old file",
       {{kBackupFileName, older}},
       status::ConvertedOlderKept("quirnel-1.qnb"),
       {{"quirnel-1.qnb", older}}},
      {"a version-8 file",
       {{kBackupFileName, version8}},
       status::ConvertedOlderKept("quirnel-1.qnb"),
       {{"quirnel-1.qnb", version8}}},
      {"the first free name taken",
       {{kBackupFileName, older}, {"quirnel-1.qnb", version8}},
       status::ConvertedOlderKept("quirnel-2.qnb"),
       {{"quirnel-1.qnb", version8}, {"quirnel-2.qnb", older}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, original);
    Put(dir, c.before);
    RecordingHost host;
    EXPECT_EQ(DataFileConversion().Run(dir.path(), host).outcome, Outcome::kConverted);
    EXPECT_EQ(host.status, c.status);
    FileState expected = c.kept;
    expected[kDataFileName] = ReferenceConversion(original);
    expected[kBackupFileName] = original;
    EXPECT_TRUE(Files(dir) == expected);
  }
}

TEST_F(ConversionTest, BuffersCarryOverFromOneRunToTheNext) {
  const std::string first = PlausibleOldFile(5, 1), second = PlausibleOldFile(5, 2);
  DataFileConversion conversion;
  WriteBytes(Data(), first);
  ASSERT_EQ(conversion.Run(dir_.path(), host_).outcome, Outcome::kConverted);
  std::filesystem::remove(std::filesystem::u8path(Data()));
  std::filesystem::remove(std::filesystem::u8path(Backup()));
  WriteBytes(Data(), second);
  ASSERT_EQ(conversion.Run(dir_.path(), host_).outcome, Outcome::kConverted);
  EXPECT_TRUE(ReadBytes(Data()) == ReferenceConversion(first + second).substr(5 * 11824));
}

// A front end whose notes control fails mid-run must not leave half a file.
TEST_F(ConversionTest, ANotesControlThatThrowsMidRunRestoresTheOriginal) {
  const std::string original = PlausibleOldFile(3 * kBatchRecords);
  WriteBytes(Data(), original);
  host_.throw_at_stage = 2 * kBatchRecords + 5;  // two batches written
  EXPECT_EQ(Run(), Outcome::kFailedUnchanged);
  EXPECT_EQ(host_.status, status::FailedRestored(status::kReasonUnexpected));
  EXPECT_EQ(host_.disabled, 1);
  EXPECT_EQ(ReadBytes(Data()), original);
  EXPECT_FALSE(Exists(Backup()));
}

// The conversion of `file` by a converter that converted `before` first, as a
// window's second run does: slot tails hold what the first run left there.
std::string SecondRunConversion(const std::string& before, const std::string& file) {
  std::string target(11824, '\0');
  ReferenceConversion(before, target);
  return ReferenceConversion(file, target);
}

// Each refusal leaves every file as it was.
TEST_F(ConversionTest, RefusesInputThatIsNotAnOldDataFile) {
  const std::string old_file = PlausibleOldFile(23);
  // Short texts, and another writer's bytes in the alignment gaps of every
  // record but one: the 184-byte pieces fit the old layout.
  const std::string addresses = testing::ShortAddresses(23);
  std::string gap_bytes = ReferenceConversion(addresses);
  for (std::size_t at = 11824; at < gap_bytes.size(); at += 11824) {
    gap_bytes[at + 10125] = '\x5A';
    gap_bytes[at + 11823] = '\x01';
  }
  const std::string empty_old(23 * 184, '\0');
  struct Case {
    const char* name;
    FileState files;
    const char* status;
  } cases[] = {
      {"no data file", {}, status::kNoDataFile},
      {"only a backup, not an old data file",
       {{kBackupFileName, ReferenceConversion(old_file)}},
       status::kOnlyBackup},
      {"converted before",
       {{kDataFileName, ReferenceConversion(old_file)}, {kBackupFileName, old_file}},
       status::kAlreadyConverted},
      {"version 8 without a backup",
       {{kDataFileName, ReferenceConversion(old_file)}},
       status::kVersion8},
      {"random bytes", {{kDataFileName, std::string(5000, '\xA7')}}, status::kNotOldRecords},
      {"version 8, a multiple of 184 bytes",
       {{kDataFileName, ReferenceConversion(PlausibleOldFile(23))}},
       status::kVersion8},
      // Version 8 beside an old backup is what a finished run leaves, whatever
      // the user did in version 8 since: fewer records, cleared notes, zeros.
      {"version 8 beside an old backup",
       {{kDataFileName, ReferenceConversion(PlausibleOldFile(3, 7))}, {kBackupFileName, old_file}},
       status::kAlreadyConverted},
      {"the last records deleted in version 8",
       {{kDataFileName, ReferenceConversion(old_file).substr(0, 11 * 11824)},
        {kBackupFileName, old_file}},
       status::kAlreadyConverted},
      {"a version-8 backup beside version 8",
       {{kDataFileName, ReferenceConversion(old_file)},
        {kBackupFileName, ReferenceConversion(old_file)}},
       status::kVersion8},
      {"a damaged version-8 file beside an old backup",
       {{kDataFileName, ReferenceConversion(old_file).substr(0, 20 * 11824 + 700)},
        {kBackupFileName, old_file}},
       status::kVersion8Damaged},
      {"version 8, bytes in its alignment gaps", {{kDataFileName, gap_bytes}}, status::kVersion8},
      {"the same beside an old backup",
       {{kDataFileName, gap_bytes}, {kBackupFileName, addresses}},
       status::kAlreadyConverted},
      {"nothing but zero bytes, whole records of both versions",
       {{kDataFileName, std::string(23 * 11824, '\0')}},
       status::kOnlyEmptyRecords},
      {"empty old records converted before",
       {{kDataFileName, ReferenceConversion(empty_old)}, {kBackupFileName, empty_old}},
       status::kAlreadyConverted},
      // Names first: the conversion of the backup, field by field, whatever
      // tails an earlier run left behind the slots' lengths.
      {"a 0-byte file converted before",
       {{kDataFileName, ""}, {kBackupFileName, ""}},
       status::kAlreadyConverted},
      {"converted in a window's second run",
       {{kDataFileName, SecondRunConversion(PlausibleOldFile(40, 5), testing::ShortAddresses(23))},
        {kBackupFileName, testing::ShortAddresses(23)}},
       status::kAlreadyConverted},
      {"a short name in 23 version-8 records, nothing tells the layout",
       {{kDataFileName, std::string("\x03Ott") + std::string(23 * 11824 - 4, '\0')}},
       status::kFormatUnsure},
      {"a directory under quirnel.neu", {{kDataFileName, old_file}}, status::kNewFileNotAFile},
      {"random bytes beside an old backup",
       {{kDataFileName, std::string(5000, '\xA7')}, {kBackupFileName, old_file}},
       status::kUnknownWithBackup},
      {"random bytes beside a backup that is not old",
       {{kDataFileName, std::string(5000, '\xA7')}, {kBackupFileName, std::string(5000, 'x')}},
       status::kNotOldRecords},
      {"torn conversion beside its backup",
       {{kDataFileName,
         ReferenceConversion(old_file).substr(0, 3 * 11824 + 5000) + std::string(3000, 'X')},
        {kBackupFileName, old_file}},
       status::kVersion8Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, c.files);
    if (c.status == std::string(status::kNewFileNotAFile))
      std::filesystem::create_directory(std::filesystem::u8path(dir / kNewFileName));
    RecordingHost host;
    DataFileConversion conversion;
    EXPECT_EQ(conversion.Run(dir.path(), host).outcome, Outcome::kNothingChanged);
    EXPECT_EQ(host.status, c.status);
    EXPECT_EQ(host.disabled, 1);
    for (const auto& [name, bytes] : c.files) EXPECT_TRUE(ReadBytes(dir / name) == bytes) << name;
    if (c.files.empty()) {
      EXPECT_FALSE(Exists(dir / kDataFileName));
    }
  }
}

// IT's way past the format check: what it refuses converts, the original
// whole in quirnel.qnb, and the result names the refusal; names still decide.
TEST_F(ConversionTest, OverrulingTheFormatCheckConvertsWhatItRefused) {
  const std::string version8 = ReferenceConversion(PlausibleOldFile(5));
  const std::string unsure = std::string("\x03Ott") + std::string(23 * 11824 - 4, '\0');
  struct Case {
    const char* name;
    std::string data;
    const char* found;
  } cases[] = {
      {"unsure", unsure, status::kFormatUnsure},
      {"version 8", version8, status::kVersion8},
      {"version 8, damaged", version8.substr(0, 3 * 11824 + 5000), status::kVersion8Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, c.data);
    RecordingHost host;
    DataFileConversion conversion;
    conversion.OverruleFormatCheck();
    EXPECT_EQ(conversion.Check(dir.path()).format_overruled, c.found);
    const RunResult result = conversion.Run(dir.path(), host);
    EXPECT_EQ(result.outcome, Outcome::kConverted);
    EXPECT_EQ(result.format_overruled, c.found);
    EXPECT_EQ(host.status, status::kConverted);
    EXPECT_TRUE(ReadBytes(dir / kBackupFileName) == c.data);
    EXPECT_TRUE(ReadBytes(dir / kDataFileName) == ReferenceConversion(c.data));
    // Names tell the next run that it is converted, whatever the format.
    const RunResult again = conversion.Run(dir.path(), host);
    EXPECT_EQ(again.outcome, Outcome::kNothingChanged);
    EXPECT_EQ(host.status, status::kAlreadyConverted);
  }
  // The conversion of the backup, by names: never converted again.
  ScratchDirectory dir;
  const std::string old_file = PlausibleOldFile(30);
  Put(dir, {{kDataFileName, ReferenceConversion(old_file)}, {kBackupFileName, old_file}});
  RecordingHost host;
  DataFileConversion conversion;
  conversion.OverruleFormatCheck();
  const RunResult result = conversion.Run(dir.path(), host);
  EXPECT_EQ(result.outcome, Outcome::kNothingChanged);
  EXPECT_EQ(host.status, status::kAlreadyConverted);
  EXPECT_TRUE(result.format_overruled.empty());
  EXPECT_TRUE(ReadBytes(dir / kDataFileName) == ReferenceConversion(old_file));
}

// Regression (found by the fuzzer): our conversion, torn at a whole number of
// old records and with a bit flipped, beside its original, read as old records
// by its size and was converted again. That it begins as the conversion of the
// backup beside it tells it apart; blank records that convert to zeros do not.
TEST_F(ConversionTest, ATornConversionBesideItsOriginalIsDamagedVersion8) {
  // Twelve records of a short name each, as a seed of the fuzzer's had them.
  std::string original;
  for (const char* name : {"Gro", "Bjorn", "Wolf", "Ida", "Ott", "Uta"}) {
    std::string record(184, '\0');
    record[0] = static_cast<char>(std::strlen(name));
    record.replace(1, record[0], name);
    original += record + record;
  }
  // 353 old records, 5 whole version-8 ones and a part of the sixth.
  std::string torn = ReferenceConversion(original).substr(0, 353 * 184);
  torn[torn.size() / 2] ^= 0x01;
  const std::string blank_start = std::string(64 * 184, '\0') + PlausibleOldFile(6);
  const std::string sparse = original.substr(0, 184) + std::string(129 * 184, '\0');
  const struct {
    const char* name;
    std::string data, backup;
    const char* status;
  } cases[] = {
      {"a torn conversion", torn, original, status::kVersion8Damaged},
      {"blank records ahead of an old file, a blank one ahead of the backup", blank_start,
       std::string(184, '\0') + PlausibleOldFile(3), nullptr},
      // One name, then blank records: the conversion of its first record is
      // its own first 64 records, and the user's copy of it lies beside it.
      {"a sparse old file beside a copy of itself", sparse, sparse, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, {{kDataFileName, c.data}, {kBackupFileName, c.backup}});
    RecordingHost host;
    DataFileConversion conversion;
    const RunResult result = conversion.Run(dir.path(), host);
    if (c.status != nullptr) {
      EXPECT_EQ(result.outcome, Outcome::kNothingChanged);
      EXPECT_EQ(host.status, c.status);
      EXPECT_TRUE(Files(dir) == (FileState{{kDataFileName, c.data}, {kBackupFileName, c.backup}}));
    } else {
      EXPECT_EQ(result.outcome, Outcome::kConverted) << host.status;
    }
  }
}

// What the record count hides is told: clamped records and a tail that stays
// in quirnel.qnb, in the forecast and in the result the log is written from.
TEST_F(ConversionTest, ClampedRecordsAndATailAreTold) {
  std::string original = PlausibleOldFile(5) + std::string(84, 'x');
  original[184 + 26] = 99;  // Text2 of record 2
  original[3 * 184 + 150] = 40;
  WriteBytes(Data(), original);
  DataFileConversion conversion;
  const std::vector<std::string> told = {"Format: 5 alte Datensätze, 2 unmöglich",
                                         "Gekürzte Datensätze: 2 (erster: Nr. 2)",
                                         "Rest am Ende: 84 Bytes (bleiben in quirnel.qnb)"};
  EXPECT_EQ(FactLines(conversion.Check(dir_.path()).facts), told);
  const RunResult result = conversion.Run(dir_.path(), host_);
  ASSERT_EQ(result.outcome, Outcome::kConverted);
  EXPECT_EQ(FactLines(result.facts), told);
  // The log's checksum of the original takes every byte, the tail too.
  Sha256 whole;
  whole.Update(original.data(), original.size());
  EXPECT_EQ(result.original_sha256, whole.HexDigest());
  // A clean file says only its format; a refusal nothing.
  EXPECT_EQ(FactLines(conversion.Run(dir_.path(), host_).facts), std::vector<std::string>{});
  ScratchDirectory clean;
  WriteBytes(clean / kDataFileName, PlausibleOldFile(1478));
  EXPECT_EQ(FactLines(conversion.Check(clean.path()).facts),
            std::vector<std::string>{"Format: 1.478 alte Datensätze, keiner unmöglich"});
}

TEST_F(ConversionTest, DirectoriesUnderEitherNameAreRefused) {
  std::filesystem::create_directory(std::filesystem::u8path(Backup()));
  WriteBytes(Data(), PlausibleOldFile(4));
  auto before = Files();
  EXPECT_EQ(Run(), Outcome::kNothingChanged);
  EXPECT_EQ(host_.status, status::kBackupNotAFile);
  EXPECT_EQ(Files(), before);

  std::filesystem::remove(std::filesystem::u8path(Data()));
  std::filesystem::create_directory(std::filesystem::u8path(Data()));
  EXPECT_EQ(Run(), Outcome::kNothingChanged);
  EXPECT_EQ(host_.status, status::kDataNotAFile);
}

TEST_F(ConversionTest, ASecondRunChangesNothing) {
  const std::string original = PlausibleOldFile(30);
  WriteBytes(Data(), original);
  ASSERT_EQ(Run(), Outcome::kConverted);
  auto after_first = Files();
  EXPECT_EQ(Run(), Outcome::kNothingChanged);
  EXPECT_EQ(host_.status, status::kAlreadyConverted);
  EXPECT_EQ(Files(), after_first);
}

// What a crash or power loss leaves: no new file yet, or under quirnel.neu a
// part of it, blocks of it that read as zeros, or all of it.
TEST_F(ConversionTest, AnInterruptedRunIsConvertedAgainFromTheUntouchedBackup) {
  const std::string original = PlausibleOldFile(70);
  const std::string converted = ReferenceConversion(original);
  std::string holes = converted.substr(0, 50 * 11824);
  std::fill(holes.begin() + 4096, holes.begin() + 40 * 4096, '\0');
  const std::optional<std::string> left[] = {std::nullopt,
                                             "",
                                             converted.substr(0, 11824),
                                             converted.substr(0, 40 * 11824 + 123),
                                             holes,
                                             std::string(converted.size(), '\0'),
                                             converted};
  for (const auto& data : left) {
    SCOPED_TRACE(data ? data->size() : -1);
    ScratchDirectory dir;
    WriteBytes(dir / kBackupFileName, original);
    if (data) WriteBytes(dir / kNewFileName, *data);
    RecordingHost host;
    DataFileConversion conversion;
    EXPECT_EQ(conversion.Run(dir.path(), host).outcome, Outcome::kConverted);
    EXPECT_EQ(host.status, status::kConverted);
    EXPECT_TRUE(Files(dir) == (FileState{{kDataFileName, converted}, {kBackupFileName, original}}));
  }
  // Nothing happened yet when the data file is still old: the stale new file
  // goes, and the run converts as usual.
  ScratchDirectory dir;
  WriteBytes(dir / kDataFileName, original);
  WriteBytes(dir / kNewFileName, converted.substr(0, 5000));
  // The lock file a killed run left, which nobody holds: taken over, and told.
  WriteBytes(dir / kLockFileName, "");
  RecordingHost host;
  const RunResult after_stale = DataFileConversion().Run(dir.path(), host);
  EXPECT_EQ(after_stale.outcome, Outcome::kConverted);
  EXPECT_EQ(after_stale.removed, (std::vector<std::string>{kLockFileName, kNewFileName}));
  EXPECT_FALSE(testing::Exists(dir / kLockFileName));
  EXPECT_EQ(DataFileConversion().Run(dir.path(), host).removed, std::vector<std::string>{});
  EXPECT_EQ(after_stale.original_sha256, FileSha256(NativeFileSystem(), dir / kBackupFileName));
  EXPECT_TRUE(Files(dir) == (FileState{{kDataFileName, converted}, {kBackupFileName, original}}));
}

// How a test arms a fault: on a file by name, counted from the run's start or
// from the moment quirnel.neu is created (the conversion's reads then begin).
struct Armed {
  FileOp op;
  const char* file;
  std::size_t nth = 1;  // the nth call of op on file
  bool at_creation = false;
  FaultyFileSystem::Then then = FaultyFileSystem::Then::kOnlyThis;
};

void Arm(FaultyFileSystem& fs, const Armed& armed, int code = kPlain) {
  auto arm = [&fs, armed, code] { fs.FailOn(armed.op, armed.file, code, armed.nth, armed.then); };
  if (!armed.at_creation) return arm();
  fs.before_create = [&fs, arm](const std::string& name) {
    if (!name.ends_with(kNewFileName)) return;
    const auto armed_now = arm;  // outlives the hook, which goes now
    fs.before_create = nullptr;
    armed_now();
  };
}

// The system's reason for a failure chooses the text, and the outcome says
// whether the original moved.
TEST_F(ConversionTest, TheSystemsReasonChoosesTheText) {
  using status::FailedRestored;
  using Then = FaultyFileSystem::Then;
  const std::string original = PlausibleOldFile(2 * kBatchRecords + 24);  // three writes
  struct Fault {
    const char* name;
    Armed armed;
    int code;
    Outcome outcome;
    std::string status;
    bool read_only_mark = false;  // the data file carries the read-only mark
  } faults[] = {
      // Regression: every refused open was "schreibgeschützt", and the guide
      // sent the user to a tick box that was not ticked.
      {"data file refused by the folder's rights",
       {FileOp::kOpen, kDataFileName},
       kDenied,
       Outcome::kNothingChanged,
       status::kNoWriteRights},
      {"data file refused, marked read-only",
       {FileOp::kOpen, kDataFileName},
       kDenied,
       Outcome::kNothingChanged,
       status::kDataReadOnly,
       true},
      {"data file on a write-protected medium",
       {FileOp::kOpen, kDataFileName},
       kWriteProtected,
       Outcome::kNothingChanged,
       status::kNoWriteRights},
      {"data file in use",
       {FileOp::kOpen, kDataFileName},
       kInUse,
       Outcome::kNothingChanged,
       status::kDataInUse},
      {"data file locked",
       {FileOp::kOpen, kDataFileName},
       kLocked,
       Outcome::kNothingChanged,
       status::kDataInUse},
      {"data file gone before the open",
       {FileOp::kOpen, kDataFileName},
       kNotFound,
       Outcome::kNothingChanged,
       status::kNoDataFile},
      {"data file will not open, no reason known",
       {FileOp::kOpen, kDataFileName},
       kPlain,
       Outcome::kNothingChanged,
       status::kDataLocked},
      {"rename fails",
       {FileOp::kRename, kDataFileName},
       kPlain,
       Outcome::kNothingChanged,
       status::kNotRenamable},
      {"no rights to rename in the directory",
       {FileOp::kRename, kDataFileName},
       kDenied,
       Outcome::kNothingChanged,
       status::kNoWriteRights},
      {"disk full at the creation",
       {FileOp::kCreate, kNewFileName},
       kDiskFull,
       Outcome::kFailedUnchanged,
       FailedRestored(status::kReasonDiskFull)},
      {"new file cannot be created",
       {FileOp::kCreate, kNewFileName},
       kDenied,
       Outcome::kNothingChanged,
       status::kNoWriteRights},
      {"new file cannot be created, no reason known",
       {FileOp::kCreate, kNewFileName},
       kPlain,
       Outcome::kFailedUnchanged,
       FailedRestored(status::kReasonWrite)},
      {"disk full at the first write",
       {FileOp::kWrite, kNewFileName},
       kDiskFull,
       Outcome::kFailedUnchanged,
       FailedRestored(status::kReasonDiskFull)},
      {"file too large in the middle",
       {FileOp::kWrite, kNewFileName, 2},
       kFullForFile,
       Outcome::kFailedUnchanged,
       FailedRestored(status::kReasonDiskFull)},
      {"a write fails",
       {FileOp::kWrite, kNewFileName, 3},
       kPlain,
       Outcome::kFailedUnchanged,
       FailedRestored(status::kReasonWrite)},
      {"disk full at the sync",
       {FileOp::kSync, kNewFileName},
       kDiskFull,
       Outcome::kFailedUnchanged,
       FailedRestored(status::kReasonDiskFull)},
      {"sync fails",
       {FileOp::kSync, kNewFileName},
       kPlain,
       Outcome::kFailedUnchanged,
       FailedRestored(status::kReasonWrite)},
      {"a read of the data file fails in the check",
       {FileOp::kRead, kDataFileName},
       kPlain,
       Outcome::kNothingChanged,
       status::kDataUnreadable},
      {"a read of the data file fails in the conversion",
       {FileOp::kRead, kDataFileName, 1, true},
       kPlain,
       Outcome::kFailedUnchanged,
       FailedRestored(status::kReasonRead)},
      // The original never left its name: however the way back fails, it is there.
      {"write fails and the way back too",
       {FileOp::kWrite, kNewFileName, 2, false, Then::kEverything},
       kPlain,
       Outcome::kFailedUnchanged,
       FailedRestored(status::kReasonWrite)},
      {"the new file's rename fails",
       {FileOp::kRename, kNewFileName},
       kPlain,
       Outcome::kFailedRestored,
       FailedRestored(status::kReasonRename)},
      {"the new file's rename fails and the way back too",
       {FileOp::kRename, kNewFileName, 1, false, Then::kEverything},
       kPlain,
       Outcome::kFailedNotRestored,
       status::kFailedNotRestored},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, original);
    const auto data = std::filesystem::u8path(dir / kDataFileName);
    if (f.read_only_mark)
      std::filesystem::permissions(data, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    FaultyFileSystem fs;
    Arm(fs, f.armed, f.code);
    RecordingHost host;
    DataFileConversion conversion(fs);
    const RunResult result = conversion.Run(dir.path(), host);
    if (f.read_only_mark)
      std::filesystem::permissions(data, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add);
    EXPECT_TRUE(fs.Injected());
    EXPECT_EQ(result.outcome, f.outcome);
    EXPECT_EQ(host.status, f.status);
    EXPECT_EQ(result.status, f.status);
    EXPECT_EQ(host.disabled, 1);
    // The failure that decided the outcome, on the file armed.
    EXPECT_EQ(result.cause.error.op, f.armed.op);
    EXPECT_EQ(result.cause.error.code, f.code);
    EXPECT_EQ(result.cause.file, f.armed.file);
    const std::string holder =
        result.outcome == Outcome::kFailedNotRestored ? kBackupFileName : kDataFileName;
    EXPECT_EQ(ReadBytes(dir / holder), original);
  }
}

// The text names every file as it is after the failure.
TEST_F(ConversionTest, AFailureTellsWhatBecameOfTheOlderBackupAndOfAResumedRun) {
  const std::string original = PlausibleOldFile(2 * kBatchRecords + 24);
  const std::string older = PlausibleOldFile(5, 9);
  struct Case {
    const char* name;
    FileState before;
    std::vector<Armed> faults;
    Outcome outcome;
    std::string status;
    FileState after;
  } cases[] = {
      {"a copy as older backup, erased before the rename failed",
       {{kDataFileName, original}, {kBackupFileName, original}},
       {{FileOp::kRename, kDataFileName}},
       Outcome::kFailedUnchanged,
       status::FailedRestored(status::kReasonRename, true),
       {{kDataFileName, original}}},
      {"an older backup, back under its name when the rename failed",
       {{kDataFileName, original}, {kBackupFileName, older}},
       {{FileOp::kRename, kDataFileName}},
       Outcome::kNothingChanged,
       status::kNotRenamable,
       {{kDataFileName, original}, {kBackupFileName, older}}},
      {"an older backup, back under its name when the last rename failed",
       {{kDataFileName, original}, {kBackupFileName, older}},
       {{FileOp::kRename, kNewFileName}},
       Outcome::kFailedRestored,
       status::FailedRestored(status::kReasonRename),
       {{kDataFileName, original}, {kBackupFileName, older}}},
      {"an older backup that cannot go back",
       {{kDataFileName, original}, {kBackupFileName, older}},
       {{FileOp::kRename, kDataFileName},
        {FileOp::kRename, "quirnel-1.qnb", 1, false, FaultyFileSystem::Then::kEveryLaterOne}},
       Outcome::kFailedUnchanged,
       status::FailedOlderKept("quirnel-1.qnb"),
       {{kDataFileName, original}, {"quirnel-1.qnb", older}}},
      {"an older backup when a write fails",
       {{kDataFileName, original}, {kBackupFileName, older}},
       {{FileOp::kWrite, kNewFileName, 2}},
       Outcome::kFailedUnchanged,
       status::FailedRestored(status::kReasonWrite),
       {{kDataFileName, original}, {kBackupFileName, older}}},
      {"resumed without a data file",
       {{kBackupFileName, original}},
       {{FileOp::kWrite, kNewFileName, 2}},
       Outcome::kFailedUnchanged,
       status::FailedResumed(status::kReasonWrite),
       {{kBackupFileName, original}}},
      {"resumed beside a part of the new file",
       {{kBackupFileName, original}, {kNewFileName, ReferenceConversion(original).substr(0, 5000)}},
       {{FileOp::kWrite, kNewFileName, 2}},
       Outcome::kFailedUnchanged,
       status::FailedResumed(status::kReasonWrite),
       {{kBackupFileName, original}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, c.before);
    FaultyFileSystem fs;
    for (const Armed& armed : c.faults) Arm(fs, armed);
    RecordingHost host;
    DataFileConversion conversion(fs);
    EXPECT_EQ(conversion.Run(dir.path(), host).outcome, c.outcome);
    EXPECT_EQ(host.status, c.status);
    EXPECT_TRUE(ConversionTest::Files(dir) == c.after);
  }
}

// A backup that cannot be read is named as such, never taken for none.
TEST_F(ConversionTest, ABackupThatCannotBeReadIsSaidSo) {
  const std::string original = PlausibleOldFile(20);
  struct Case {
    const char* name;
    FileState files;
    const char* status;
  } cases[] = {
      {"no data file", {{kBackupFileName, original}}, status::kBackupUnreadable},
      {"version 8 beside it",
       {{kDataFileName, ReferenceConversion(original)}, {kBackupFileName, original}},
       status::kVersion8BackupUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, c.files);
    FaultyFileSystem fs;
    fs.FailOn(FileOp::kOpen, kBackupFileName, kDenied);
    RecordingHost host;
    EXPECT_EQ(DataFileConversion(fs).Run(dir.path(), host).outcome, Outcome::kNothingChanged);
    EXPECT_EQ(host.status, c.status);
    EXPECT_TRUE(Files(dir) == c.files);
  }
}

// Regression: a second run took the first one's growing output for an
// interrupted run and truncated it, or erased its fresh backup as an older one.
TEST_F(ConversionTest, ASecondRunWhileTheFirstHoldsTheDirectoryChangesNothing) {
  const std::string original = PlausibleOldFile(30);
  for (bool older_backup : {false, true}) {
    SCOPED_TRACE(older_backup ? "with an older backup" : "data file alone");
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, original);
    if (older_backup) WriteBytes(dir / kBackupFileName, PlausibleOldFile(3, 4));
    FaultyFileSystem fs;
    RecordingHost second_host;
    Outcome second = Outcome::kConverted;
    // Between the first run's checks and its first rename.
    // Names and sizes: on Win32 the first run's files deny other readers.
    auto sizes = [&] {
      std::map<std::string, std::uintmax_t> names;
      for (const auto& entry :
           std::filesystem::directory_iterator(std::filesystem::u8path(dir.path())))
        names[entry.path().filename().string()] = entry.file_size();
      return names;
    };
    bool asked = false;
    fs.before_rename = [&](const std::string&) {
      if (std::exchange(asked, true)) return;
      const auto before = sizes();
      DataFileConversion other;
      second = other.Run(dir.path(), second_host).outcome;
      EXPECT_EQ(sizes(), before) << "the second run changed something";
    };
    RecordingHost host;
    DataFileConversion conversion(fs);
    EXPECT_EQ(conversion.Run(dir.path(), host).outcome, Outcome::kConverted) << host.status;
    EXPECT_EQ(second, Outcome::kNothingChanged);
    EXPECT_EQ(second_host.status, status::kAnotherRun);
    EXPECT_EQ(second_host.disabled, 1);
    EXPECT_TRUE(ReadBytes(dir / kDataFileName) == ReferenceConversion(original));
    EXPECT_EQ(ReadBytes(dir / kBackupFileName), original);
    // The lock goes with the run.
    RecordingHost third_host;
    EXPECT_EQ(DataFileConversion().Run(dir.path(), third_host).outcome, Outcome::kNothingChanged);
    EXPECT_EQ(third_host.status, status::kAlreadyConverted);
  }
}

TEST_F(ConversionTest, FindsTheStatesAnInterruptedRunLeavesAndChangesNothing) {
  const std::string original = PlausibleOldFile(20);
  const std::string converted = ReferenceConversion(original);
  struct Case {
    const char* name;
    FileState files;
    bool found;
  } cases[] = {
      {"nothing", {}, false},
      {"an old data file", {{kDataFileName, original}}, false},
      {"an old backup alone", {{kBackupFileName, original}}, true},
      {"a part of the conversion beside the backup",
       {{kNewFileName, converted.substr(0, 30000)}, {kBackupFileName, original}},
       true},
      {"an old data file beside a stale new file",
       {{kDataFileName, original}, {kNewFileName, converted.substr(0, 30000)}},
       false},
      // A partial file never bears the data file's name: this is version 8,
      // with its last records deleted.
      {"a part of the conversion under the data file's name",
       {{kDataFileName, converted.substr(0, 3 * 11824)}, {kBackupFileName, original}},
       false},
      {"the whole conversion beside the backup",
       {{kDataFileName, converted}, {kBackupFileName, original}},
       false},
      {"a version-8 backup alone", {{kBackupFileName, converted}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, c.files);
    FaultyFileSystem fs;
    DataFileConversion conversion(fs);
    EXPECT_EQ(conversion.FindsInterruptedRun(dir.path()), c.found);
    FileState after = Files(dir);
    EXPECT_EQ(after, c.files);
    EXPECT_EQ(fs.Calls(FileOp::kCreate), 0u) << "the window asks at every start";
    // The data file's name alone answers: the window asks at every start, and
    // reading the data file on a file server would hold it up.
    if (c.files.contains(kDataFileName)) {
      EXPECT_EQ(fs.Calls(FileOp::kOpen), 0u);
      EXPECT_EQ(fs.Calls(FileOp::kLock), 0u);
    }
  }
  // Not while a run holds the directory: its growing output is no interrupted
  // run. Asked after the first of three batches.
  struct AskingHost final : ConversionHost {
    std::function<void()> ask;
    std::u16string StageNotes(const std::u16string& text) override { return text; }
    void SetStatus(const std::string&) override {}
    void DisableConvert() override {}
    void ShowProgress(std::uint64_t done, std::uint64_t) override {
      if (done == kBatchRecords) ask();
    }
  } host;
  int asked = 0;
  host.ask = [&] {
    ++asked;
    EXPECT_FALSE(DataFileConversion().FindsInterruptedRun(dir_.path()));
  };
  WriteBytes(Data(), PlausibleOldFile(2 * kBatchRecords + 10));
  EXPECT_EQ(DataFileConversion().Run(dir_.path(), host).outcome, Outcome::kConverted);
  EXPECT_EQ(asked, 1);
}

// Ctrl+C at the command line: the run stops before the write it was asked at,
// erases its new file and leaves the folder as it found it, in a conversion,
// beside an older backup that would have been moved, and in a run that
// finishes an interrupted one. The next run converts.
TEST_F(ConversionTest, AStopBetweenWritesLeavesTheFolderAsItWas) {
  const std::string original = PlausibleOldFile(3 * kBatchRecords + 5);  // four writes
  const std::string converted = ReferenceConversion(original);
  struct StoppingHost final : ConversionHost {
    std::u16string StageNotes(const std::u16string& text) override {
      return staging.StageNotes(text);
    }
    TextControlStager staging;
    void SetStatus(const std::string& text) override { status = text; }
    void DisableConvert() override {}
    bool CancelRequested() override { return ++asked >= stop_at; }
    int asked = 0, stop_at = 0;
    std::string status;
  };
  struct Case {
    const char* name;
    FileState files;
    bool stale_new_file = false;  // the run erases it first, and says so
  } cases[] = {
      {"a conversion", {{kDataFileName, original}}},
      {"beside an older backup",
       {{kDataFileName, original}, {kBackupFileName, PlausibleOldFile(5, 9)}}},
      {"finishing an interrupted run", {{kBackupFileName, original}}},
      {"beside a stale new file", {{kDataFileName, original}}, true},
      {"finishing an interrupted run with its new file", {{kBackupFileName, original}}, true},
  };
  for (const Case& c : cases) {
    for (int stop_at : {1, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", stopped before write " + std::to_string(stop_at));
      ScratchDirectory dir;
      Put(dir, c.files);
      if (c.stale_new_file) WriteBytes(dir / kNewFileName, converted.substr(0, 5000));
      FaultyFileSystem fs;
      StoppingHost host;
      host.stop_at = stop_at;
      DataFileConversion conversion(fs);
      const RunResult result = conversion.Run(dir.path(), host);
      EXPECT_EQ(result.outcome, Outcome::kNothingChanged);
      EXPECT_EQ(host.status,
                c.stale_new_file ? status::kCancelledLeftoverErased : status::kCancelled);
      EXPECT_TRUE(result.cancelled);
      EXPECT_FALSE(result.cause);
      EXPECT_EQ(fs.Calls(FileOp::kWrite), static_cast<std::size_t>(stop_at - 1));
      EXPECT_EQ(fs.Calls(FileOp::kRename), 0u);
      EXPECT_EQ(Files(dir), c.files);

      // A fresh converter: one that converted part of the file carries its
      // buffers into the next run, as the window's does.
      RecordingHost next;
      DataFileConversion again;
      const RunResult converted_run = again.Run(dir.path(), next);
      EXPECT_EQ(converted_run.outcome, Outcome::kConverted);
      EXPECT_FALSE(converted_run.cancelled);
      EXPECT_TRUE(ReadBytes(dir / kDataFileName) == converted);
    }
  }
}

}  // namespace
}  // namespace qnl
