// Faults every platform can stage: names taken by other things, files that
// change under the run, operations that fail, read-only files.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "fault_rows.h"
#include "faulty_file_system.h"
#include "sample_records.h"

namespace qnl::testing {
namespace {

namespace fs = std::filesystem;

// Whether the platform still lets this process write the file, whatever its
// permission bits or attribute say (root does on Linux, and under Wine).
bool Writable(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

void MakeWritable(const std::string& path) {
  std::error_code ignored;
  fs::permissions(fs::u8path(path), fs::perms::owner_write, fs::perm_options::add, ignored);
}

#ifdef _WIN32
constexpr bool kHeldFilesStay = true;
#else
constexpr bool kHeldFilesStay = false;
#endif

TEST(FaultTable, NamesFilesAndFailingOperations) {
  FaultyFileSystem erase_fails;
  erase_fails.FailAt(FileOp::kErase, 1);
  // Another program erases the file about to be renamed, where it can.
  auto vanish = [](const std::string& from) {
    std::error_code ignored;
    fs::remove(fs::u8path(from), ignored);
  };
  FaultyFileSystem vanishing, vanishing_later;
  vanishing.before_rename = vanishing_later.before_rename = vanish;
  FaultyFileSystem rename_fails, first_rename_fails;
  rename_fails.FailAt(FileOp::kRename, 1);
  first_rename_fails.FailAt(FileOp::kRename, 1);
  FaultyFileSystem taken_after_rename;
  taken_after_rename.after_rename = [](const std::string& from) { WriteBytes(from, "another"); };
  FaultyFileSystem unsynced;
  unsynced.FailAt(FileOp::kSyncDirectory, 1, /*sticky=*/true);

  // The original as the data file, perhaps an older backup beside it (a copy
  // of the data file, which the run erases, or another file, which it keeps
  // under a free name), and the run on wrapper instead of the native file
  // services.
  enum Beside { kAlone, kOlderCopy, kOlderBackup };
  auto original_on = [](FileSystem* wrapper, Beside older) {
    return [wrapper, older](const ScratchDirectory& dir, FileSystem*& fs) {
      WriteBytes(dir / kDataFileName, Original());
      if (older != kAlone)
        WriteBytes(dir / kBackupFileName, older == kOlderCopy ? Original() : Older());
      if (wrapper) fs = wrapper;
      return true;
    };
  };
  const std::vector<FaultRow> rows = {
      {"a directory under the data name",
       [](const ScratchDirectory& dir, FileSystem*&) {
         fs::create_directory(fs::u8path(dir / kDataFileName));
         return true;
       },
       Outcome::kNothingChanged, status::kDataNotAFile, kDirectory, kAbsent},
      {"a directory under the backup name",
       [](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         fs::create_directory(fs::u8path(dir / kBackupFileName));
         return true;
       },
       Outcome::kNothingChanged, status::kBackupNotAFile, Original(), kDirectory},
      {"an older copy that cannot be erased", original_on(&erase_fails, kOlderCopy),
       Outcome::kNothingChanged, status::kBackupNotErasable, Original(), Original()},
      {"an older backup that cannot be renamed aside",
       original_on(&first_rename_fails, kOlderBackup), Outcome::kNothingChanged,
       status::kBackupNotMovable, Original(), Older()},
      // On Win32 the run's own handle keeps the data file from going: the
      // other program's erase fails, and the run converts.
      kHeldFilesStay
          ? FaultRow{"the data file stays while the run holds it", original_on(&vanishing, kAlone),
                     Outcome::kConverted, status::kConverted, Converted(), Original()}
          : FaultRow{"the data file vanishes between the check and the rename",
                     original_on(&vanishing, kAlone), Outcome::kNothingChanged,
                     status::kNotRenamable, kAbsent, kAbsent},
      // Regression: with an older backup erased first, these two said that
      // nothing had changed.
      {"the rename fails after the older backup was erased", original_on(&rename_fails, kOlderCopy),
       Outcome::kFailedUnchanged, status::FailedRestored(status::kReasonRename, true), Original(),
       kAbsent},
      kHeldFilesStay
          ? FaultRow{"the data file stays after the older backup was erased",
                     original_on(&vanishing_later, kOlderCopy), Outcome::kConverted,
                     status::kConverted, Converted(), Original()}
          : FaultRow{"the data file vanishes after the older backup was erased",
                     original_on(&vanishing_later, kOlderCopy), Outcome::kFailedNotRestored,
                     status::kDataVanished, kAbsent, kAbsent},
      // Regression: an older backup that is a hard link to the data file was
      // erased, and the same with a symbolic link cost the data.
      {"data file and backup are one file under two names",
       [](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         std::error_code error;
         fs::create_hard_link(fs::u8path(dir / kDataFileName), fs::u8path(dir / kBackupFileName),
                              error);
         return !error;
       },
       Outcome::kNothingChanged, status::kSameFile, Original(), Original()},
      // Regression: the new data file was created over whatever answered to the
      // data name, and the way back erased it.
      {"another program takes the data name right after the rename",
       original_on(&taken_after_rename, kAlone), Outcome::kFailedNotRestored,
       status::kFailedNotRestored, "another", Original()},
      // Regression: a failed sync of the directory after writing the new file
      // was ignored, and the run said converted.
      {"the directory cannot be synced after the conversion", original_on(&unsynced, kAlone),
       Outcome::kFailedRestored, "", Original(), kAbsent},
      {"a read-only data file that this process can still write",
       [](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         fs::permissions(fs::u8path(dir / kDataFileName), fs::perms::owner_write,
                         fs::perm_options::remove);
         return Writable(dir / kDataFileName);
       },
       Outcome::kConverted, status::kConverted, Converted(), Original(),
       [](const ScratchDirectory& dir) { MakeWritable(dir / kBackupFileName); }},
      {"a read-only data file that stops this process",
       [](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         fs::permissions(fs::u8path(dir / kDataFileName), fs::perms::owner_write,
                         fs::perm_options::remove);
         return !Writable(dir / kDataFileName);
       },
       Outcome::kNothingChanged, status::kDataReadOnly, Original(), kAbsent,
       [](const ScratchDirectory& dir) { MakeWritable(dir / kDataFileName); }},
      {"no fault: the same directory converts", original_on(nullptr, kAlone), Outcome::kConverted,
       status::kConverted, Converted(), Original()},
  };
  std::vector<std::string> skipped = RunFaultRows(rows);
  // Exactly one of the two read-only rows applies to this process.
  EXPECT_EQ(skipped.size(), 1u);
}

// A full disk is staged only on a test's own small file system: on the disk
// the tests run from FillUp refuses and writes nothing.
TEST(FaultTable, FillUpRefusesAFolderOnALargeDisk) {
  ScratchDirectory dir;
  EXPECT_NONFATAL_FAILURE(FillUp(dir.path()), "FillUp refuses");
  EXPECT_FALSE(Exists(dir / "filler"));
}

}  // namespace
}  // namespace qnl::testing
