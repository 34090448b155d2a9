/*
 * Exercises RecordFile on real files in a scratch directory: counting, reading, appending,
 * creating and remembering errors. Each test opens a handle through a file system, gives it to
 * Open with a record size, and then checks both the object's answers and the bytes on disk. Tests
 * of failures use FaultyFileSystem, where FailAt picks the operation and which call of it fails.
 * The record sizes are often tiny, so that offsets can be followed by hand.
 */
#include "record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "sample_records.h"
#include "scratch_directory.h"

namespace qnl {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

FileSystem& Native() { return NativeFileSystem(); }

// A rest shorter than a record is neither counted nor read, and meeting it is no failure: 3 * 184
// + 100 bytes give three records and a clean end.
TEST(RecordFile, CountsWholeRecordsOnlyAndNeverReadsAFragment) {
  ScratchDirectory dir;
  struct Case {
    std::size_t bytes;
    std::int64_t records;
  } cases[] = {{0, 0}, {183, 0}, {184, 1}, {185, 1}, {3 * 184 + 100, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteBytes(dir / "f", std::string(c.bytes, 'r'));
    RecordFile file;
    file.Open(Native().OpenForReading(dir / "f"), 184);
    EXPECT_EQ(file.SizeInRecords(), c.records);
    std::int64_t read = 0;
    char buffer[184];
    while (file.ReadRecords(buffer, 1) == 1) ++read;
    EXPECT_EQ(read, c.records);
    EXPECT_FALSE(file.Failed());
  }
}

// Callers may go on using a file that did not open. Reads return 0, so a read loop ends at once,
// and appending, syncing and closing have no effect.
TEST(RecordFile, UnopenableFileKeepsTheCauseEndsAReadLoopAtOnceAndDoesNothing) {
  ScratchDirectory dir;
  RecordFile file;
  file.Open(Native().OpenForReading(dir / "missing"), 184);  // never creates
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(Exists(dir / "missing"));
  EXPECT_EQ(file.Error().op, FileOp::kOpen);
  EXPECT_EQ(KindOf(file.Error()), FileErrorKind::kNotFound);
  // Tells an unopened file from an empty one, whose size is 0.
  EXPECT_EQ(file.SizeInRecords(), -1);
  // The filler shows afterwards that the failed reads left the caller's buffer alone.
  std::string buffer(184, 'u');
  EXPECT_EQ(file.ReadRecords(buffer.data(), 1), 0u);
  EXPECT_EQ(file.ReadBytesAt(0, buffer.data(), 184), 0u);
  file.AppendRecords(buffer.data(), 1);
  file.Sync();
  file.Close();
  EXPECT_EQ(buffer, std::string(184, 'u'));
  EXPECT_FALSE(Exists(dir / "missing"));
}

TEST(RecordFile, AppendsAtTheEndAndReadsRecordsAndBytes) {
  ScratchDirectory dir;
  WriteBytes(dir / "f", "aaaa");
  RecordFile file;
  file.Open(Native().OpenForUpdate(dir / "f"), 4);
  file.AppendRecords("bbbbcccc", 2);
  EXPECT_EQ(file.SizeInRecords(), 3);
  // One byte more than is read, so the zero at the end closes the string for the comparison below.
  char bytes[7] = {};
  // Offset 3 is the last byte of the first record; six bytes from there take in "a", "bbbb" and
  // "c".
  EXPECT_EQ(file.ReadBytesAt(3, bytes, 6), 6u) << "across records";
  EXPECT_STREQ(bytes, "abbbbc");
  // The file has 12 bytes, so only those at 10 and 11 are left.
  EXPECT_EQ(file.ReadBytesAt(10, bytes, 6), 2u) << "fewer only at the end";
  char records[13] = {};
  EXPECT_EQ(file.ReadRecords(records, 5), 3u) << "from record 0: byte reads leave the position";
  EXPECT_STREQ(records, "aaaabbbbcccc") << "stops at the last whole record";
  EXPECT_EQ(file.ReadRecords(records, 1), 0u);
  file.Rewind();
  EXPECT_EQ(file.ReadRecords(records, 1), 1u);
  file.Close();
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(ReadBytes(dir / "f"), "aaaabbbbcccc");
}

// Regression: the new data file was created over whatever answered to its name
// (under Wine, a QUIRNEL.QNL beside quirnel.qnl), and that file's bytes were lost.
TEST(RecordFile, CreateNewMakesAnEmptyFileAndNeverOpensAnExistingName) {
  ScratchDirectory dir;
  RecordFile file;
  file.Open(Native().CreateNew(dir / "new"), 11824);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.SizeInRecords(), 0);
  file.Close();
  EXPECT_EQ(ReadBytes(dir / "new"), "");

  WriteBytes(dir / "f", std::string(100000, 'x'));
  // The second name is a link to a missing target. A check that follows links would take the name
  // for free, and creating through it would make "nowhere". Where links cannot be created, that
  // case is left out.
  std::vector<std::string> taken = {"f"};
  std::error_code no_links;
  std::filesystem::create_symlink("nowhere", std::filesystem::u8path(dir / "dangling"), no_links);
  if (!no_links) taken.emplace_back("dangling");
  for (const std::string& name : taken) {
    SCOPED_TRACE(name);
    // Opens the same object again, so a refused creation must also replace the state of the file
    // opened before.
    file.Open(Native().CreateNew(dir / name), 11824);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Error().op, FileOp::kCreate);
  }
  EXPECT_EQ(ReadBytes(dir / "f"), std::string(100000, 'x'));
  EXPECT_FALSE(Exists(dir / "nowhere"));
}

TEST(RecordFile, RemembersTheFirstFailureAndItsCauseUntilReopened) {
  ScratchDirectory dir;
  testing::FaultyFileSystem fs;
  // The second write and the first read fail, so that two different errors compete for the one
  // that is remembered.
  fs.FailAt(FileOp::kWrite, 2);
  fs.FailAt(FileOp::kRead, 1);
  RecordFile file;
  file.Open(fs.CreateNew(dir / "f"), 2);
  file.AppendRecords("ab", 1);
  EXPECT_FALSE(file.Failed());
  file.AppendRecords("cd", 1);
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(file.Error().op, FileOp::kWrite);
  EXPECT_EQ(file.Error().code, testing::kPlain);
  EXPECT_EQ(file.SizeInRecords(), 1) << "a failed append does not count";
  char byte;
  // This read fails as well, but must not replace the write error that came first.
  file.ReadBytesAt(0, &byte, 1);
  EXPECT_EQ(file.Error().op, FileOp::kWrite) << "the first failure stays";
  // A failure does not block later appends. The failed record was not counted, so "ef" lands right
  // behind "ab".
  file.AppendRecords("ef", 1);
  file.Close();
  EXPECT_EQ(ReadBytes(dir / "f"), "abef");
  // Opening again is what clears the remembered error.
  file.Open(fs.OpenForReading(dir / "f"), 2);
  EXPECT_FALSE(file.Failed());
}

TEST(RecordFile, AFailedReadIsRememberedAndStillAdvances) {
  ScratchDirectory dir;
  WriteBytes(dir / "f", "aabbcc");
  testing::FaultyFileSystem fs;
  // Makes the middle one of three records unreadable.
  fs.FailAt(FileOp::kRead, 2);
  RecordFile file;
  file.Open(fs.OpenForReading(dir / "f"), 2);
  char buffer[3] = {};
  EXPECT_EQ(file.ReadRecords(buffer, 1), 1u);
  EXPECT_EQ(file.ReadRecords(buffer, 1), 0u);
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(file.Error().op, FileOp::kRead);
  // The position moved on despite the failure, so this call reads bytes 4 and 5. Without that, a
  // loop that carries on after errors would keep meeting the same record.
  EXPECT_EQ(file.ReadRecords(buffer, 1), 1u);
  EXPECT_STREQ(buffer, "cc") << "past the record that failed";
  EXPECT_EQ(file.ReadRecords(buffer, 1), 0u);
}

// Without a size the object could not count its records, so Open reports failure although the file
// itself could be opened.
TEST(RecordFile, AFailedSizeQueryFailsTheOpen) {
  ScratchDirectory dir;
  WriteBytes(dir / "f", "aabbcc");
  testing::FaultyFileSystem fs;
  fs.FailAt(FileOp::kSize, 1);
  RecordFile file;
  file.Open(fs.OpenForReading(dir / "f"), 2);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Error().op, FileOp::kSize);
}

// Appending as the conversion does, past 4 GiB: onto a sparse file of just under
// 4 GiB, the records must land at their 64-bit offsets.
TEST(RecordFile, AppendsPastFourGibibytes) {
  ScratchDirectory dir;
  const std::string path = dir / "large.qnl";
  // 2^32 / 11824 is 363241, less one gives 363240 records. The first appended record then ends
  // 5712 bytes below 4 GiB, the second crosses the border and the third starts 6112 bytes beyond
  // it.
  const std::uint64_t kept = (std::uint64_t{1} << 32) / 11824 - 1;  // records below 4 GiB
  {
    WriteBytes(path, "");
    std::error_code error;
    std::filesystem::resize_file(std::filesystem::u8path(path), kept * 11824, error);
    // File systems without room for such a file skip the test, as that says nothing about
    // RecordFile.
    if (error) GTEST_SKIP() << "cannot make a file of 4 GiB here: " << error.message();
  }
  std::string records = std::string(11824, 'a') + std::string(11824, 'b') + std::string(11824, 'c');
  RecordFile file;
  file.Open(Native().OpenForUpdate(path), 11824);
  // The offsets below all build on this count, so the test stops here if it is wrong.
  ASSERT_EQ(file.SizeInRecords(), static_cast<std::int64_t>(kept));
  file.AppendRecords(records.data(), 3);  // the second record crosses 4 GiB
  EXPECT_EQ(file.SizeInRecords(), static_cast<std::int64_t>(kept + 3));
  std::string back(3 * 11824, '\0');
  EXPECT_EQ(file.ReadBytesAt(kept * 11824, back.data(), back.size()), back.size());
  // Avoids printing whole records on a mismatch.
  EXPECT_TRUE(back == records);
  file.Close();
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::u8path(path)), (kept + 3) * 11824);
  // The same bytes seen from outside at the true offset, and zeros just below:
  // no offset was cut to 32 bits.
  std::ifstream raw(std::filesystem::u8path(path), std::ios::binary);
  // Starts one record before the appended ones. With an offset cut to 32 bits, the third would
  // have landed at byte 6112 of the file and be missing here.
  raw.seekg(static_cast<std::streamoff>(kept * 11824 - 11824));
  std::string outside(4 * 11824, '\0');
  raw.read(outside.data(), static_cast<std::streamsize>(outside.size()));
  ASSERT_TRUE(raw.good());
  EXPECT_TRUE(outside == std::string(11824, '\0') + records);
}

}  // namespace
}  // namespace qnl
