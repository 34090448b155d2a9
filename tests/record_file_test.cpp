#include "record_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "faulty_file_system.h"
#include "scratch_directory.h"

namespace qnl {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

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
    file.Bind(dir / "f");
    file.OpenForReading(184);
    EXPECT_EQ(file.SizeInRecords(), c.records);
    std::int64_t read = 0;
    char buffer[184];
    while (!file.AtEnd()) {
      file.ReadRecord(buffer);
      ++read;
    }
    EXPECT_EQ(read, c.records);
    EXPECT_FALSE(file.Failed());
  }
}

TEST(RecordFile, ClosedOrUnopenableFileEndsAReadLoopAtOnceAndDoesNothing) {
  ScratchDirectory dir;
  RecordFile file;
  file.Bind(dir / "missing");
  file.OpenForReading(184);  // never creates
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(Exists(dir / "missing"));
  EXPECT_EQ(file.SizeInRecords(), -1);
  EXPECT_EQ(file.PositionInRecords(), -1);
  EXPECT_TRUE(file.AtEnd());
  std::string buffer(184, 'u');
  file.ReadRecord(buffer.data());
  file.WriteRecord(buffer.data());
  file.SeekRecord(3);
  file.Close();
  EXPECT_EQ(buffer, std::string(184, 'u'));
}

TEST(RecordFile, WritesSeeksAndReadsRecordsAtTheirPlaces) {
  ScratchDirectory dir;
  RecordFile file;
  file.Bind(dir / "f");
  file.CreateEmpty(4);
  file.WriteRecords("aaaabbbb", 2);
  file.SeekRecord(1);
  file.WriteRecord("BBBB");
  EXPECT_EQ(file.PositionInRecords(), 2);
  file.SeekRecord(file.SizeInRecords());
  file.WriteRecord("cccc");
  file.SeekRecord(1);
  char got[9] = {};
  EXPECT_EQ(file.ReadRecords(got, 5), 2u) << "stops at the last whole record";
  file.Close();
  EXPECT_STREQ(got, "BBBBcccc");
  EXPECT_EQ(ReadBytes(dir / "f"), "aaaaBBBBcccc");
}

TEST(RecordFile, CreateEmptyTruncatesAnyExistingFile) {
  ScratchDirectory dir;
  WriteBytes(dir / "f", std::string(100000, 'x'));
  RecordFile file;
  file.Bind(dir / "f");
  file.CreateEmpty(11824);
  EXPECT_EQ(file.SizeInRecords(), 0);
  file.Close();
  EXPECT_EQ(ReadBytes(dir / "f"), "");
}

TEST(RecordFile, RenameNeverReplacesAndRebindsOnlyOnSuccess) {
  ScratchDirectory dir;
  WriteBytes(dir / "a", "old");
  WriteBytes(dir / "b", "other");
  RecordFile file;
  file.Bind(dir / "a");
  EXPECT_FALSE(file.RenameTo(dir / "b"));
  EXPECT_EQ(file.Name(), dir / "a");
  EXPECT_EQ(ReadBytes(dir / "a"), "old");
  EXPECT_EQ(ReadBytes(dir / "b"), "other");

  EXPECT_TRUE(file.RenameTo(dir / "c"));
  EXPECT_EQ(file.Name(), dir / "c");
  EXPECT_EQ(ReadBytes(dir / "c"), "old");
  EXPECT_FALSE(Exists(dir / "a"));
  EXPECT_TRUE(file.Erase());
  EXPECT_FALSE(Exists(dir / "c"));
  EXPECT_FALSE(file.Erase());
}

TEST(RecordFile, FileExistsOnlyForFiles) {
  ScratchDirectory dir;
  WriteBytes(dir / "file", "x");
  std::filesystem::create_directory(std::filesystem::u8path(dir / "directory"));
  EXPECT_TRUE(RecordFile::FileExists(dir / "file"));
  EXPECT_FALSE(RecordFile::FileExists(dir / "directory"));
  EXPECT_FALSE(RecordFile::FileExists(dir / "missing"));
}

#ifndef _WIN32
TEST(RecordFile, FileExistsFollowsLinksOnlyToReachableFiles) {
  ScratchDirectory dir;
  WriteBytes(dir / "file", "x");
  std::filesystem::create_symlink("file", std::filesystem::u8path(dir / "good"));
  std::filesystem::create_symlink("nowhere", std::filesystem::u8path(dir / "dangling"));
  EXPECT_TRUE(RecordFile::FileExists(dir / "good"));
  EXPECT_FALSE(RecordFile::FileExists(dir / "dangling"));
  EXPECT_TRUE(NativeFileSystem().NameTaken(dir / "dangling"));
}
#endif

TEST(RecordFile, RemembersAFailedWriteUntilReopened) {
  ScratchDirectory dir;
  testing::FaultyFileSystem fs;
  fs.FailAt(testing::FileOp::kWrite, 2);
  RecordFile file(fs);
  file.Bind(dir / "f");
  file.CreateEmpty(2);
  file.WriteRecord("ab");
  EXPECT_FALSE(file.Failed());
  file.WriteRecord("cd");
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(file.PositionInRecords(), 1) << "a failed write does not advance";
  file.WriteRecord("ef");
  EXPECT_TRUE(file.Failed());
  file.OpenForReading(2);
  EXPECT_FALSE(file.Failed());
}

TEST(RecordFile, FailedReadStillAdvancesSoTheLoopEnds) {
  ScratchDirectory dir;
  WriteBytes(dir / "f", "aabbcc");
  testing::FaultyFileSystem fs;
  fs.FailAt(testing::FileOp::kRead, 1, /*sticky=*/true);
  RecordFile file(fs);
  file.Bind(dir / "f");
  file.OpenForReading(2);
  int reads = 0;
  char buffer[2];
  while (!file.AtEnd() && reads < 10) {
    file.ReadRecord(buffer);
    ++reads;
  }
  EXPECT_EQ(reads, 3);
  EXPECT_TRUE(file.Failed());
}

TEST(RecordFile, PositionsAndSizesBeyondFourGibibytes) {
  ScratchDirectory dir;
  RecordFile file;
  file.Bind(dir / "big");
  file.CreateEmpty(11824);
  const std::int64_t far = (std::int64_t{5} << 30) / 11824;  // past 5 GiB, sparse
  file.SeekRecord(far);
  file.WriteRecord(std::string(11824, 'z').data());
  ASSERT_FALSE(file.Failed());
  EXPECT_EQ(file.SizeInRecords(), far + 1);
  EXPECT_EQ(file.PositionInRecords(), far + 1);
  file.SeekRecord(far);
  std::string back(11824, '\0');
  file.ReadRecord(back.data());
  EXPECT_EQ(back, std::string(11824, 'z'));
  file.Close();
  EXPECT_FALSE(file.Failed());
}

}  // namespace
}  // namespace qnl
