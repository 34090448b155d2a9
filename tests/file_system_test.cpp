// The native file services as the run relies on them: renames that never
// replace, names that are files, free space, links.
#include "file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "data_file_names.h"
#include "path_join.h"
#include "record_file.h"
#include "scratch_directory.h"

namespace qnl {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

// The tests below work on real files through this reference, so each one makes its own
// ScratchDirectory.
FileSystem& Native() { return NativeFileSystem(); }

TEST(FileSystem, RenameNeverReplacesAndEraseSaysWhy) {
  ScratchDirectory dir;
  WriteBytes(dir / "a", "old");
  WriteBytes(dir / "b", "other");
  // Both names exist with different bytes, so a rename that replaced its target would show as
  // "old" under b, and one that failed halfway as a missing a.
  FileError refused = Native().RenameTo(dir / "a", dir / "b");
  EXPECT_EQ(refused.op, FileOp::kRename);
  EXPECT_EQ(ReadBytes(dir / "a"), "old");
  EXPECT_EQ(ReadBytes(dir / "b"), "other");

  // The same source moves once the target name is free; an op of kNone is how a FileError says
  // that nothing failed.
  EXPECT_EQ(Native().RenameTo(dir / "a", dir / "c").op, FileOp::kNone);
  EXPECT_EQ(ReadBytes(dir / "c"), "old");
  EXPECT_FALSE(Exists(dir / "a"));
  EXPECT_EQ(Native().Erase(dir / "c").op, FileOp::kNone);
  EXPECT_FALSE(Exists(dir / "c"));
  // The name went with the first Erase, so this one has to report kNotFound rather than pass as a
  // success.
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
  // A directory is no file but still occupies its name, so a free name is a question for
  // NameTaken, not for FileExists.
  EXPECT_TRUE(Native().NameTaken(dir / "directory"));
  RecordFile file;
  file.Open(Native().OpenForReading(dir / "directory"), 1);
  EXPECT_FALSE(file.IsOpen()) << "a directory is no record file";
}

TEST(FileSystem, FreeSpaceOfADirectory) {
  ScratchDirectory dir;
  const FileResult<std::uint64_t> free = Native().FreeSpace(dir.path());
  // Stops the test here on failure, because the next line dereferences the result.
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
  // The relative target resolves against the link's own folder, not the working directory, so it
  // reaches the file written above.
  std::filesystem::create_symlink("file", std::filesystem::u8path(dir / "good"));
  std::filesystem::create_symlink("nowhere", std::filesystem::u8path(dir / "dangling"));
  EXPECT_TRUE(Native().FileExists(dir / "good"));
  EXPECT_FALSE(Native().FileExists(dir / "dangling"));
  EXPECT_TRUE(Native().NameTaken(dir / "dangling"));
}
#endif

#ifdef __linux__
// Every descriptor the backend opens is closed again, whether the call
// succeeds or refuses: the process holds the same ones before and after.
TEST(FileSystem, ClosesEveryDescriptorItOpens) {
  // Listing the folder itself takes a descriptor, which shows up in the set. Both calls include
  // it, and it gets the same lowest free number again unless something leaked in between.
  auto held = [] {
    std::set<std::string> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      descriptors.insert(entry.path().filename().string());
    return descriptors;
  };
  ScratchDirectory dir;
  WriteBytes(dir / "file", "x");
  WriteBytes(dir / "gone", "x");
  std::filesystem::create_directory(std::filesystem::u8path(dir / "folder"));
  // The second hard link gives the file two names, which OpenPlainForUpdate must refuse below
  // while OpenForUpdate still accepts it.
  std::filesystem::create_hard_link(std::filesystem::u8path(dir / "file"),
                                    std::filesystem::u8path(dir / "twin"));
  const std::set<std::string> before = held();
  {
    EXPECT_FALSE(Native().OpenForReading(dir / "folder")) << "no regular file";
    EXPECT_TRUE(Native().OpenForUpdate(dir / "file"));
    EXPECT_FALSE(Native().OpenPlainForUpdate(dir / "twin")) << "a second name";
    EXPECT_EQ(Native().Erase(dir / "gone").op, FileOp::kNone);
    EXPECT_EQ(Native().CreateProbe(dir / "probe").op, FileOp::kNone);
    EXPECT_EQ(Native().SyncDirectory(dir.path()).op, FileOp::kNone);
    EXPECT_FALSE(Native().IsReadOnly(dir / "file"));
    // Lives until the block closes, so its descriptor is gone before the second count.
    LockedDirectory lock = Native().LockDirectory(dir.path());
    ASSERT_TRUE(lock);
    IgnoreFailure((*lock)->Tell("holder"));
    EXPECT_EQ(Native().LockHolderText(dir.path()), "holder");
    // Asked after LockHolderText, so it also shows that reading the text did not release the lock.
    EXPECT_EQ(KindOf(Native().LockDirectory(dir.path()).error()), FileErrorKind::kInUse);
  }
  EXPECT_FALSE(Exists(JoinPath(dir.path(), kLockFileName))) << "the released lock's name goes";
  EXPECT_EQ(held(), before);
}
#endif

}  // namespace
}  // namespace qnl
