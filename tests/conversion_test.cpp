#include "conversion.h"
#include "conversion_stream.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <filesystem>
#include <map>

#include "faulty_file_system.h"
#include "recording_host.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"

namespace qnl {
namespace {

using testing::Exists;
using testing::FaultyFileSystem;
using testing::PlausibleOldFile;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::ReferenceConversion;
using testing::ScratchDirectory;
using testing::WriteBytes;

class ConversionTest : public ::testing::Test {
 protected:
  std::string Data() const { return dir_ / kDataFileName; }
  std::string Backup() const { return dir_ / kBackupFileName; }
  Outcome Run(FileSystem& fs = NativeFileSystem()) {
    DataFileConversion conversion(fs);
    return conversion.Run(dir_.path(), host_);
  }
  // What lies in the directory, name by name.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(dir_.path())))
      files[entry.path().filename().string()] =
          entry.is_regular_file() ? ReadBytes(entry.path().generic_string()) : "<directory>";
    return files;
  }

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

TEST_F(ConversionTest, AnOlderBackupIsReplaced) {
  const std::string original = PlausibleOldFile(3);
  WriteBytes(Data(), original);
  WriteBytes(Backup(), PlausibleOldFile(7, 99));
  EXPECT_EQ(Run(), Outcome::kConverted);
  EXPECT_EQ(ReadBytes(Backup()), original);
  EXPECT_TRUE(ReadBytes(Data()) == ReferenceConversion(original));
}

TEST_F(ConversionTest, BuffersCarryOverFromOneRunToTheNext) {
  const std::string first = PlausibleOldFile(5, 1), second = PlausibleOldFile(5, 2);
  DataFileConversion conversion;
  WriteBytes(Data(), first);
  ASSERT_EQ(conversion.Run(dir_.path(), host_), Outcome::kConverted);
  std::filesystem::remove(std::filesystem::u8path(Data()));
  std::filesystem::remove(std::filesystem::u8path(Backup()));
  WriteBytes(Data(), second);
  ASSERT_EQ(conversion.Run(dir_.path(), host_), Outcome::kConverted);
  EXPECT_TRUE(ReadBytes(Data()) == ReferenceConversion(first + second).substr(5 * 11824));
}

// A front end whose notes control fails mid-run must not leave half a file.
TEST_F(ConversionTest, ANotesControlThatThrowsMidRunRestoresTheOriginal) {
  const std::string original = PlausibleOldFile(3 * kBatchRecords);
  WriteBytes(Data(), original);
  host_.throw_at_stage = 2 * kBatchRecords + 5;  // two batches written
  EXPECT_EQ(Run(), Outcome::kFailedRestored);
  EXPECT_EQ(host_.status, status::FailedRestored(status::kReasonUnexpected));
  EXPECT_EQ(host_.disabled, 1);
  EXPECT_EQ(ReadBytes(Data()), original);
  EXPECT_FALSE(Exists(Backup()));
}

// Each refusal leaves every file as it was.
TEST_F(ConversionTest, RefusesInputThatIsNotAnOldDataFile) {
  const std::string old_file = PlausibleOldFile(23);
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* status;
  } cases[] = {
      {"no data file", {}, status::kNoDataFile},
      {"only a backup", {{kBackupFileName, old_file}}, status::kOnlyBackup},
      {"converted before",
       {{kDataFileName, ReferenceConversion(old_file)}, {kBackupFileName, old_file}},
       status::kAlreadyConverted},
      {"version 8 without a backup",
       {{kDataFileName, ReferenceConversion(old_file)}},
       status::kVersion8},
      {"random bytes", {{kDataFileName, std::string(5000, '\xA7')}}, status::kNotOldRecords},
      {"torn conversion beside its backup",
       {{kDataFileName,
         ReferenceConversion(old_file).substr(0, 3 * 11824 + 5000) + std::string(3000, 'X')},
        {kBackupFileName, old_file}},
       status::kUnknownWithBackup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    for (const auto& [name, bytes] : c.files) WriteBytes(dir / name, bytes);
    RecordingHost host;
    DataFileConversion conversion;
    EXPECT_EQ(conversion.Run(dir.path(), host), Outcome::kNothingChanged);
    EXPECT_EQ(host.status, c.status);
    EXPECT_EQ(host.disabled, 1);
    for (const auto& [name, bytes] : c.files) EXPECT_TRUE(ReadBytes(dir / name) == bytes) << name;
    if (c.files.empty()) {
      EXPECT_FALSE(Exists(dir / kDataFileName));
    }
  }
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

TEST_F(ConversionTest, AnInterruptedRunIsConvertedAgainFromTheUntouchedBackup) {
  const std::string original = PlausibleOldFile(70);
  const std::string converted = ReferenceConversion(original);
  for (std::size_t left : {std::size_t{0}, std::size_t{11824}, std::size_t{40 * 11824 + 123}}) {
    SCOPED_TRACE(left);
    ScratchDirectory dir;
    WriteBytes(dir / kBackupFileName, original);
    WriteBytes(dir / kDataFileName, converted.substr(0, left));
    RecordingHost host;
    DataFileConversion conversion;
    EXPECT_EQ(conversion.Run(dir.path(), host), Outcome::kConverted);
    EXPECT_EQ(host.status, status::kConverted);
    EXPECT_TRUE(ReadBytes(dir / kDataFileName) == converted);
    EXPECT_EQ(ReadBytes(dir / kBackupFileName), original);
  }
}

// The operating system's codes as each backend gets them.
#ifdef _WIN32
constexpr int kDenied = ERROR_ACCESS_DENIED, kWriteProtected = ERROR_WRITE_PROTECT,
              kInUse = ERROR_SHARING_VIOLATION, kLocked = ERROR_LOCK_VIOLATION,
              kNotFound = ERROR_FILE_NOT_FOUND, kDiskFull = ERROR_DISK_FULL,
              kFullForFile = ERROR_HANDLE_DISK_FULL, kPlain = ERROR_GEN_FAILURE;
#else
constexpr int kDenied = EACCES, kWriteProtected = EROFS, kInUse = EBUSY, kLocked = ETXTBSY,
              kNotFound = ENOENT, kDiskFull = ENOSPC, kFullForFile = EFBIG, kPlain = EIO;
#endif

// The system's reason for a failure chooses the text. Calls are counted in a
// run on a data file alone: open 1 is the check, open 2 the backup opened for
// the conversion, read 2 the conversion's read of it.
TEST_F(ConversionTest, TheSystemsReasonChoosesTheText) {
  using status::FailedRestored;
  const std::string original = PlausibleOldFile(2 * kBatchRecords + 24);  // three writes
  struct Fault {
    const char* name;
    FileOp op;
    std::size_t nth;
    int code;
    Outcome outcome;
    std::string status;
    bool everything_after = false;  // the way back fails too
  } faults[] = {
      {"data file write-protected", FileOp::kOpen, 1, kDenied, Outcome::kNothingChanged,
       status::kDataReadOnly},
      {"data file on a write-protected medium", FileOp::kOpen, 1, kWriteProtected,
       Outcome::kNothingChanged, status::kDataReadOnly},
      {"data file in use", FileOp::kOpen, 1, kInUse, Outcome::kNothingChanged, status::kDataInUse},
      {"data file locked", FileOp::kOpen, 1, kLocked, Outcome::kNothingChanged, status::kDataInUse},
      {"data file gone before the open", FileOp::kOpen, 1, kNotFound, Outcome::kNothingChanged,
       status::kNoDataFile},
      {"data file will not open, no reason known", FileOp::kOpen, 1, kPlain,
       Outcome::kNothingChanged, status::kDataLocked},
      {"rename fails", FileOp::kRename, 1, kPlain, Outcome::kNothingChanged, status::kNotRenamable},
      {"no rights to rename in the directory", FileOp::kRename, 1, kDenied,
       Outcome::kNothingChanged, status::kNoWriteRights},
      {"disk full at the creation", FileOp::kCreate, 1, kDiskFull, Outcome::kFailedRestored,
       FailedRestored(status::kReasonDiskFull)},
      {"new file cannot be created", FileOp::kCreate, 1, kDenied, Outcome::kFailedRestored,
       FailedRestored(status::kReasonWrite)},
      {"disk full at the first write", FileOp::kWrite, 1, kDiskFull, Outcome::kFailedRestored,
       FailedRestored(status::kReasonDiskFull)},
      {"file too large in the middle", FileOp::kWrite, 2, kFullForFile, Outcome::kFailedRestored,
       FailedRestored(status::kReasonDiskFull)},
      {"a write fails", FileOp::kWrite, 3, kPlain, Outcome::kFailedRestored,
       FailedRestored(status::kReasonWrite)},
      {"disk full at the sync", FileOp::kSync, 1, kDiskFull, Outcome::kFailedRestored,
       FailedRestored(status::kReasonDiskFull)},
      {"sync fails", FileOp::kSync, 1, kPlain, Outcome::kFailedRestored,
       FailedRestored(status::kReasonWrite)},
      {"backup will not open", FileOp::kOpen, 2, kDenied, Outcome::kFailedRestored,
       FailedRestored(status::kReasonRead)},
      {"a read of the backup fails", FileOp::kRead, 2, kPlain, Outcome::kFailedRestored,
       FailedRestored(status::kReasonRead)},
      {"write fails and the way back too", FileOp::kWrite, 2, kPlain, Outcome::kFailedNotRestored,
       status::kFailedNotRestored, true},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, original);
    FaultyFileSystem fs;
    if (f.everything_after)
      fs.FailEverythingFrom(f.op, f.nth, f.code);
    else
      fs.FailAt(f.op, f.nth, false, f.code);
    RecordingHost host;
    DataFileConversion conversion(fs);
    Outcome outcome = conversion.Run(dir.path(), host);
    EXPECT_TRUE(fs.Injected());
    EXPECT_EQ(outcome, f.outcome);
    EXPECT_EQ(host.status, f.status);
    EXPECT_EQ(host.disabled, 1);
    const std::string holder =
        outcome == Outcome::kFailedNotRestored ? kBackupFileName : kDataFileName;
    EXPECT_EQ(ReadBytes(dir / holder), original);
  }
}

}  // namespace
}  // namespace qnl
