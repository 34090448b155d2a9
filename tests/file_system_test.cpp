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

  EXPECT_FALSE(Native().RenameTo(dir / "a", dir / "c"));
  EXPECT_EQ(ReadBytes(dir / "c"), "old");
  EXPECT_FALSE(Exists(dir / "a"));
  EXPECT_FALSE(Native().Erase(dir / "c"));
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
  std::uint64_t bytes = 0;
  EXPECT_FALSE(Native().FreeSpace(dir.path(), bytes));
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(Native().FreeSpace(dir / "missing", bytes).op, FileOp::kFreeSpace);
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
