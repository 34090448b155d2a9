// The native file services as the run relies on them: renames that never
// replace, names that are files, free space, links.
#include "file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "record_file.h"
#include "scratch_directory.h"

namespace qnl {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

FileSystem& Native() { return NativeFileSystem(); }

TEST(FileSystem, RenameNeverReplacesAndEraseSaysWhy) {
  ScratchDirectory dir;
  WriteBytes(dir / "a", "old");
  WriteBytes(dir / "b", "other");
  FileError refused = Native().RenameTo(dir / "a", dir / "b");
  EXPECT_EQ(refused.op, FileOp::kRename);
  EXPECT_EQ(ReadBytes(dir / "a"), "old");
  EXPECT_EQ(ReadBytes(dir / "b"), "other");

  EXPECT_EQ(Native().RenameTo(dir / "a", dir / "c").op, FileOp::kNone);
  EXPECT_EQ(ReadBytes(dir / "c"), "old");
  EXPECT_FALSE(Exists(dir / "a"));
  EXPECT_EQ(Native().Erase(dir / "c").op, FileOp::kNone);
  EXPECT_FALSE(Exists(dir / "c"));
  FileError again = Native().Erase(dir / "c");
  EXPECT_EQ(again.op, FileOp::kErase);
  EXPECT_EQ(KindOf(again), FileErrorKind::kNotFound);
}

TEST(FileSystem, FileExistsOnlyForFiles) {
  ScratchDirectory dir;
  WriteBytes(dir / "file", "x");
  std::filesystem::create_directory(std::filesystem::u8path(dir / "directory"));
  EXPECT_TRUE(Native().FileExists(dir / "file"));
  EXPECT_FALSE(Native().FileExists(dir / "directory"));
  EXPECT_FALSE(Native().FileExists(dir / "missing"));
  EXPECT_TRUE(Native().NameTaken(dir / "directory"));
  RecordFile file;
  file.Open(Native().OpenForReading(dir / "directory"), 1);
  EXPECT_FALSE(file.IsOpen()) << "a directory is no record file";
}

TEST(FileSystem, FreeSpaceOfADirectory) {
  ScratchDirectory dir;
  const FileResult<std::uint64_t> free = Native().FreeSpace(dir.path());
  ASSERT_TRUE(free) << free.error().code;
  EXPECT_GT(*free, 0u);
  const FileResult<std::uint64_t> missing = Native().FreeSpace(dir / "missing");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error().op, FileOp::kFreeSpace);
}

#ifndef _WIN32
TEST(FileSystem, FileExistsFollowsLinksOnlyToReachableFiles) {
  ScratchDirectory dir;
  WriteBytes(dir / "file", "x");
  std::filesystem::create_symlink("file", std::filesystem::u8path(dir / "good"));
  std::filesystem::create_symlink("nowhere", std::filesystem::u8path(dir / "dangling"));
  EXPECT_TRUE(Native().FileExists(dir / "good"));
  EXPECT_FALSE(Native().FileExists(dir / "dangling"));
  EXPECT_TRUE(Native().NameTaken(dir / "dangling"));
}
#endif

}  // namespace
}  // namespace qnl
