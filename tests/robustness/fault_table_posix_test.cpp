// Faults that need POSIX to stage: symbolic links, the immutable flag, a full
// disk (a small tmpfs), a file-size limit and a closed output pipe on the
// command-line program.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "fault_rows.h"
#include "faulty_file_system.h"
#include "path_join.h"
#include "qnlconv_process.h"
#include "reference_conversion.h"
#include "sample_records.h"

namespace qnl::testing {
namespace {

namespace fs = std::filesystem;

// Sets or clears the immutable flag (chattr +i / -i); false where the file
// system or the privileges do not allow it.
bool SetImmutable(const std::string& path, bool on) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

TEST(FaultTablePosix, SymbolicLinks) {
  auto link = [](const ScratchDirectory& dir, const char* name, const char* target) {
    fs::create_symlink(target, fs::u8path(dir / name));
  };
  const std::vector<FaultRow> rows = {
      {"a dangling link under the data name",
       [&](const ScratchDirectory& dir, FileSystem*&) {
         link(dir, kDataFileName, "nowhere.qnl");
         return true;
       },
       Outcome::kNothingChanged, status::kDataNotAFile, "<link to nowhere.qnl>", kAbsent},
      {"a dangling link under the backup name",
       [&](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         link(dir, kBackupFileName, "nowhere.qnb");
         return true;
       },
       Outcome::kNothingChanged, status::kBackupNotAFile, Original(), "<link to nowhere.qnb>"},
      // Regression: erasing the "older backup" removed the data itself, and the
      // run then reported the data as unchanged.
      {"the data name is a link to the backup",
       [&](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kBackupFileName, Original());
         link(dir, kDataFileName, kBackupFileName);
         return true;
       },
       Outcome::kNothingChanged, status::kSameFile, "<link to quirnel.qnb>", Original()},
      {"the backup name is a link to the data file",
       [&](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         link(dir, kBackupFileName, kDataFileName);
         return true;
       },
       Outcome::kNothingChanged, status::kSameFile, Original(), "<link to quirnel.qnl>"},
      {"the data name is a link to a file elsewhere",
       [&](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / "elsewhere.dat", Original());
         link(dir, kDataFileName, "elsewhere.dat");
         return true;
       },
       Outcome::kConverted, status::kConverted, Converted(), "<link to elsewhere.dat>"},
      // Regression: under Wine, erasing such an older backup deleted its target.
      {"the backup name is a link to a file elsewhere",
       [&](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         WriteBytes(dir / "elsewhere.dat", Older());
         link(dir, kBackupFileName, "elsewhere.dat");
         return true;
       },
       Outcome::kNothingChanged, status::kBackupIsLink, Original(), "<link to elsewhere.dat>"},
  };
  RunFaultRows(rows);
}

// Regression: a FIFO under the data name converted to an empty file, and the
// run said "Datei wurde konvertiert".
TEST(FaultTablePosix, FifosAreNoFiles) {
  auto fifo = [](const ScratchDirectory& dir, const char* name) {
    return ::mkfifo((dir / name).c_str(), 0644) == 0;
  };
  const std::vector<FaultRow> rows = {
      {"a FIFO under the data name",
       [&](const ScratchDirectory& dir, FileSystem*&) { return fifo(dir, kDataFileName); },
       Outcome::kNothingChanged, status::kDataNotAFile, kNotAFile, kAbsent},
      {"a FIFO under the data name, an old backup beside it",
       [&](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kBackupFileName, Original());
         return fifo(dir, kDataFileName);
       },
       Outcome::kNothingChanged, status::kDataNotAFile, kNotAFile, Original()},
      {"a FIFO under the backup name",
       [&](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         return fifo(dir, kBackupFileName);
       },
       Outcome::kNothingChanged, status::kBackupNotAFile, Original(), kNotAFile},
  };
  RunFaultRows(rows);
}

TEST(FaultTablePosix, ImmutableFiles) {
  {
    ScratchDirectory probe;
    WriteBytes(probe / "probe", "");
    if (!SetImmutable(probe / "probe", true)) GTEST_SKIP() << "no immutable flag here";
    SetImmutable(probe / "probe", false);
  }
  const std::vector<FaultRow> rows = {
      {"an immutable data file",
       [](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         return SetImmutable(dir / kDataFileName, true);
       },
       Outcome::kNothingChanged, status::kDataReadOnly, Original(), kAbsent,
       [](const ScratchDirectory& dir) { SetImmutable(dir / kDataFileName, false); }},
      {"an immutable older backup",
       [](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         WriteBytes(dir / kBackupFileName, Older());
         return SetImmutable(dir / kBackupFileName, true);
       },
       Outcome::kNothingChanged, status::kBackupNotMovable, Original(), Older(),
       [](const ScratchDirectory& dir) { SetImmutable(dir / kBackupFileName, false); }},
      {"an immutable older copy",
       [](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         WriteBytes(dir / kBackupFileName, Original());
         return SetImmutable(dir / kBackupFileName, true);
       },
       Outcome::kNothingChanged, status::kBackupNotErasable, Original(), Original(),
       [](const ScratchDirectory& dir) { SetImmutable(dir / kBackupFileName, false); }},
      // Regression: the check opened the backup for writing, failed, and called
      // the half-converted data file "hat schon Version 8".
      {"an immutable backup beside a half-written new file",
       [](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kNewFileName, Converted().substr(0, 40 * 11824));
         WriteBytes(dir / kBackupFileName, Original());
         return SetImmutable(dir / kBackupFileName, true);
       },
       Outcome::kConverted, status::kConverted, Converted(), Original(),
       [](const ScratchDirectory& dir) { SetImmutable(dir / kBackupFileName, false); }},
      {"an immutable directory",
       [](const ScratchDirectory& dir, FileSystem*&) {
         WriteBytes(dir / kDataFileName, Original());
         return SetImmutable(dir.path(), true);
       },
       Outcome::kNothingChanged, status::kNoWriteRights, Original(), kAbsent,
       [](const ScratchDirectory& dir) { SetImmutable(dir.path(), false); }},
  };
  RunFaultRows(rows);
}

// A real full disk: a tmpfs of one megabyte, where the old file and the new
// one have to fit side by side. A conversion that cannot fit is refused before
// anything is touched; a disk that fills after that check still ends restored.
TEST(FaultTablePosix, DiskFullOnASmallTmpfs) {
  struct Row {
    const char* name;
    std::size_t records;  // the new file needs 11824 bytes for each
    bool interrupted;     // the backup beside the start of its conversion
    bool filled_after_check;
    Outcome outcome;
  } rows[] = {
      {"an old file of 880 KB", 4800, false, false, Outcome::kNothingChanged},
      {"too big by a few batches", 100, false, false, Outcome::kNothingChanged},
      {"too big by less than a batch", 88, false, false, Outcome::kNothingChanged},
      {"fits", 80, false, false, Outcome::kConverted},
      {"fits once the interrupted run's own file is gone", 80, true, false, Outcome::kConverted},
      {"fits at the check, then another program fills the disk", 80, false, true,
       Outcome::kFailedUnchanged},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDirectory scratch;
    const std::string dir = scratch / "small";
    fs::create_directory(dir);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string original = PlausibleOldFile(row.records);
    WriteBytes(JoinPath(dir, row.interrupted ? kBackupFileName : kDataFileName), original);
    const std::string partial = ReferenceConversion(original).substr(0, 40 * 11824 + 123);
    if (row.interrupted) WriteBytes(JoinPath(dir, kNewFileName), partial);
    FaultyFileSystem filling;
    if (row.filled_after_check) filling.before_create = [&](const std::string&) { FillUp(dir); };
    RecordingHost host;
    DataFileConversion conversion(filling);
    Outcome outcome = conversion.Run(dir, host).outcome;
    std::string data = Describe(dir + "/" + kDataFileName);
    std::string backup = Describe(dir + "/" + kBackupFileName);
    ::umount2(dir.c_str(), MNT_DETACH);
    EXPECT_EQ(outcome, row.outcome) << host.status;
    if (row.outcome == Outcome::kConverted) {
      EXPECT_TRUE(data == ReferenceConversion(original));
      EXPECT_TRUE(backup == original);
    } else if (row.outcome == Outcome::kNothingChanged) {
      EXPECT_TRUE(host.status.starts_with("Nichts geändert: Es fehlen ")) << host.status;
      EXPECT_TRUE(data == original);
      EXPECT_EQ(backup, kAbsent);
    } else {
      EXPECT_EQ(host.status, status::FailedRestored(status::kReasonDiskFull));
      EXPECT_TRUE(data == original);
      EXPECT_EQ(backup, kAbsent);
    }
  }
}

// The command-line program under a file-size limit: the limit shows as a failed
// write (the program ignores SIGXFSZ), never as a converted file.
TEST(FaultTablePosix, FileSizeLimit) {
  const std::uint64_t whole = Converted().size();  // 100 records
  struct Row {
    const char* name;
    rlim_t limit;
    int exit_code;
  } rows[] = {
      {"limit below one new record", 4096, 2},
      {"limit in the middle", whole / 2 + 1000, 2},
      {"limit one byte short of the whole new file", whole - 1, 2},
      {"limit exactly the new file", whole, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, Original());
    Exit exit = RunQnlconv(dir.path(), row.limit);
    EXPECT_EQ(exit.signal, 0);
    EXPECT_EQ(exit.code, row.exit_code) << exit.output;
    std::string data = Describe(dir / kDataFileName);
    std::string backup = Describe(dir / kBackupFileName);
    if (row.exit_code == 0) {
      EXPECT_EQ(exit.output, std::string(status::kConverted) + "\n");
      EXPECT_TRUE(data == Converted());
      EXPECT_TRUE(backup == Original());
    } else {
      // The limit shows as EFBIG, which reads as a full disk.
      EXPECT_EQ(exit.output, status::FailedRestored(status::kReasonDiskFull) + "\n");
      // The cause for whoever helps: the failed write, its file and the
      // system's EFBIG.
      EXPECT_EQ(exit.errors.rfind("qnlconv: Ursache: Schreiben quirnel.neu, Systemcode 27: ", 0),
                0u)
          << exit.errors;
      EXPECT_TRUE(data == Original());
      EXPECT_EQ(backup, kAbsent);
    }
  }
}

// qnlconv DIR | head: a reader that is gone before the status line does not
// turn a finished conversion into death by SIGPIPE (exit 141 in a shell).
TEST(FaultTablePosix, ClosedOutputPipe) {
  ScratchDirectory dir;
  WriteBytes(dir / kDataFileName, Original());
  Exit exit = RunQnlconvIntoClosedPipe(dir.path());
  EXPECT_EQ(exit.signal, 0);
  EXPECT_EQ(exit.code, 0);
  EXPECT_TRUE(Describe(dir / kDataFileName) == Converted());
}

}  // namespace
}  // namespace qnl::testing
