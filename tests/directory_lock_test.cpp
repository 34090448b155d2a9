// The run's lock: the lock file in the data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "conversion.h"
#include "file_system.h"
#include "lock_holder.h"
#include "recording_host.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"
#include "system_info.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "second_user.h"
#endif

namespace qnl {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::ScratchDirectory;
using testing::WriteBytes;

// One holder at a time, this process included; the lock file goes with the
// lock; one that a power loss or a kill left (with or without bytes, read-only
// too) is taken over.
TEST(DirectoryLock, OneHolderAtATimeAndALeftLockFileLocksNothing) {
  struct Case {
    const char* name;
    const char* left;  // the lock file's bytes before, or nullptr for none
    bool read_only;
  } cases[] = {{"no lock file", nullptr, false},
               {"an empty one left", "", false},
               {"one with bytes", "xyz", false},
               {"a read-only one left", "xyz", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    if (c.left) WriteBytes(dir / kLockFileName, c.left);
    if (c.read_only)
      std::filesystem::permissions(dir / kLockFileName, std::filesystem::perms::all,
                                   std::filesystem::perm_options::remove);
    {
      LockedDirectory first = NativeFileSystem().LockDirectory(dir.path());
      ASSERT_TRUE(first) << first.error().code;
      EXPECT_TRUE(Exists(dir / kLockFileName));
      LockedDirectory second = NativeFileSystem().LockDirectory(dir.path());
      EXPECT_FALSE(second);
      EXPECT_EQ(second.error().op, FileOp::kLock);
      EXPECT_EQ(KindOf(second.error()), FileErrorKind::kInUse) << second.error().code;
      EXPECT_TRUE(Exists(dir / kLockFileName)) << "a refused lock removes nothing";
    }
    EXPECT_FALSE(Exists(dir / kLockFileName)) << "the lock file goes with the lock";
    LockedDirectory again = NativeFileSystem().LockDirectory(dir.path());
    EXPECT_TRUE(again) << again.error().code;
  }
}

// Regression: a run that opened the lock file just as its holder ended found
// the file without a name (no links left) and took that for a name in the way
// ("Systemcode 31"), so that a run's log went uncut beside another's end. Runs
// that take and release the lock together now each find it held or take it,
// one at a time.
TEST(DirectoryLock, RunsEndingTogetherFindTheLockHeldOrFree) {
  ScratchDirectory dir;
  std::atomic<int> holders{0}, most{0}, other_errors{0}, last_error{0};
  constexpr int kRuns = 6;
  std::vector<std::thread> threads;
  threads.reserve(kRuns);
  for (int t = 0; t < kRuns; ++t)
    threads.emplace_back([&] {
      for (int n = 0; n < 300; ++n) {
        LockedDirectory locked = NativeFileSystem().LockDirectory(dir.path());
        if (!locked) {
          if (KindOf(locked.error()) != FileErrorKind::kInUse) {
            ++other_errors;
            last_error = locked.error().code;
          }
          continue;
        }
        const int now = ++holders;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        --holders;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(other_errors, 0) << "last system code " << last_error;
  EXPECT_EQ(most, 1) << "two holders at once";
  EXPECT_FALSE(Exists(dir / kLockFileName));
}

// The lock file tells who holds it, and a run kept out says so; a lock file
// whose text does not read as a holder's names nobody.
TEST(DirectoryLock, AHeldLockNamesItsHolder) {
  const std::string today = LocalDateTime();
  struct Case {
    const char* name;
    std::string text;  // what the holder wrote, after the locked first byte
    std::string held_by;
  } cases[] = {
      {"a run since today",
       LockFileText(
           {"BUERO-2", "Meier", LockPurpose::kRun, today.substr(0, 11) + "10:41:07 +01:00"}),
       "Nichts geändert: Auf BUERO-2 (Meier) läuft seit 10:41 eine Konvertierung."},
      {"a run since another day",
       LockFileText({"BUERO-2", "", LockPurpose::kRun, "2001-02-03 04:05:06 +01:00"}),
       "Nichts geändert: Auf BUERO-2 läuft seit 03.02.2001 04:05 eine Konvertierung."},
      {"no holder's text", "xyz\r\nVorgang: Kaffee\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, testing::PlausibleOldFile(3));
    LockedDirectory other = NativeFileSystem().LockDirectory(dir.path());
    ASSERT_TRUE(other);
    EXPECT_FALSE((*other)->Tell(c.text));
    EXPECT_EQ(NativeFileSystem().LockHolderText(dir.path()), c.text);
    RecordingHost host;
    const RunResult result = DataFileConversion().Run(dir.path(), host);
    EXPECT_EQ(result.status, status::kAnotherRun);
    EXPECT_EQ(result.held_by, c.held_by);
  }
  // This process's own run tells who it is.
  ScratchDirectory dir;
  LockedDirectory run = NativeFileSystem().LockDirectory(dir.path());
  ASSERT_TRUE(run);
  EXPECT_FALSE((*run)->Tell(LockFileText(ThisProcessHolding(LockPurpose::kCheck))));
  const std::optional<LockHolder> read =
      ReadLockFileText(NativeFileSystem().LockHolderText(dir.path()));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->computer, ComputerName());
  EXPECT_EQ(read->user, UserName());
  EXPECT_EQ(read->purpose, LockPurpose::kCheck);
}

// A run that meets a forecast waits for it, a bounded time, and then says a
// forecast keeps it out. Regression: a batch running --pruefen as a monitor
// made a user's run say "Es läuft schon eine Konvertierung."
TEST(DirectoryLock, ARunWaitsForAForecast) {
  for (const bool forecast_ends : {true, false}) {
    SCOPED_TRACE(forecast_ends ? "the forecast ends soon" : "the forecast stays");
    ScratchDirectory dir;
    const std::string original = testing::PlausibleOldFile(3);
    WriteBytes(dir / kDataFileName, original);
    LockedDirectory forecast = NativeFileSystem().LockDirectory(dir.path());
    ASSERT_TRUE(forecast);
    EXPECT_FALSE((*forecast)->Tell(LockFileText(ThisProcessHolding(LockPurpose::kCheck))));
    std::thread ending;
    if (forecast_ends)
      ending = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        forecast->reset();
      });
    RecordingHost host;
    const RunResult result = DataFileConversion().Run(dir.path(), host);
    if (ending.joinable()) ending.join();
    if (forecast_ends) {
      EXPECT_EQ(result.outcome, Outcome::kConverted) << result.status;
      EXPECT_EQ(ReadBytes(dir / kBackupFileName), original);
    } else {
      EXPECT_EQ(result.status, status::kAnotherCheck);
      EXPECT_NE(result.held_by.find(" eine Prüfung."), std::string::npos) << result.held_by;
      EXPECT_GE(result.cause.error.waited_ms, 5000u);
      EXPECT_EQ(ReadBytes(dir / kDataFileName), original);
    }
  }
}

#ifndef _WIN32
// Wine's server holds a byte-range lock of a Windows program as a classic
// record lock on the host: a native run beside a run under Wine (or on another
// machine over NFS) must stay out and change nothing. The same lock from this
// side keeps the other out, as the child sees.
TEST(DirectoryLock, ARecordLockOfAnotherProcessKeepsTheRunOut) {
  ScratchDirectory dir;
  const std::string original = testing::PlausibleOldFile(5);
  WriteBytes(dir / kDataFileName, original);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const std::string lock_file = dir / kLockFileName;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0666);
    struct flock first_byte {};
    first_byte.l_type = F_WRLCK;
    first_byte.l_whence = SEEK_SET;
    first_byte.l_len = 1;
    const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &first_byte) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    char go;
    (void)!::read(done[0], &go, 1);
    (void)!::close(fd);  // lets go, and leaves the file
    (void)!::write(ready[1], "r", 1);
    (void)!::read(done[0], &go, 1);
    // Now the parent holds it.
    const int again = ::open(lock_file.c_str(), O_RDWR);
    const char refused = again >= 0 && ::fcntl(again, F_SETLK, &first_byte) != 0 ? 'y' : 'n';
    (void)!::write(ready[1], &refused, 1);
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  RecordingHost host;
  EXPECT_EQ(DataFileConversion().Run(dir.path(), host).outcome, Outcome::kNothingChanged);
  EXPECT_EQ(host.status, status::kAnotherRun);
  EXPECT_EQ(ReadBytes(dir / kDataFileName), original);
  EXPECT_FALSE(Exists(dir / kBackupFileName));
  EXPECT_TRUE(Exists(lock_file)) << "the holder's lock file stays";

  // The child lets go, its file left behind; the run takes that over and
  // keeps the child out.
  (void)!::write(done[1], "g", 1);
  char step = 0;
  ASSERT_EQ(::read(ready[0], &step, 1), 1);
  LockedDirectory run = NativeFileSystem().LockDirectory(dir.path());
  EXPECT_TRUE(run) << run.error().code;
  (void)!::write(done[1], "g", 1);
  char refused = 0;
  EXPECT_EQ(::read(ready[0], &refused, 1), 1);
  EXPECT_EQ(refused, 'y');
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
}

// Runs the conversion in a child as nobody: 'y' when it was kept out as by
// another run, 'c' when it converted, 'n' for another status, 's' when the
// child could not become nobody.
char RunAsNobody(const std::string& directory) {
  constexpr uid_t kNobody = 65534;
  int report[2];
  if (::pipe(report) != 0) return 'n';
  const pid_t child = ::fork();
  if (child == 0) {
    char answer = 's';
    if (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
      RecordingHost host;
      const Outcome outcome = DataFileConversion().Run(directory, host).outcome;
      answer = outcome == Outcome::kNothingChanged && host.status == status::kAnotherRun ? 'y'
               : outcome == Outcome::kConverted                                          ? 'c'
                                                                                         : 'n';
    }
    (void)!::write(report[1], &answer, 1);
    ::_exit(0);
  }
  ::close(report[1]);
  char answer = 'n';
  (void)!::read(report[0], &answer, 1);
  ::close(report[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  return answer;
}

// Regression: a second user's run could not open the first one's lock file
// (EACCES), took that for "no lock possible" and converted beside the run
// that held it. Then the fix kept the second user out for good once a kill
// had left the file: held means a process holds it, whatever the file's mode
// and owner. The second user here is nobody, in a child of this process: it
// may write the folder and the data file, but not the lock file.
TEST(DirectoryLock, AnotherUsersLockFileKeepsTheRunOutOnlyWhileHeld) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run a child as another user here";
  enum class Holder { kRunning, kKilled, kLeftReadOnly };
  struct Case {
    const char* name;
    Holder holder;
  } cases[] = {{"held by the first user's run", Holder::kRunning},
               {"left by the first user's killed run", Holder::kKilled},
               {"left read-only, nobody holding it", Holder::kLeftReadOnly}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const std::string original = testing::PlausibleOldFile(5);
    WriteBytes(dir / kDataFileName, original);
    ::chmod(dir.path().c_str(), 0777);
    ::chmod((dir / kDataFileName).c_str(), 0666);
    LockedDirectory first(FileError{FileOp::kLock, EIO});
    if (c.holder == Holder::kRunning) {
      first = NativeFileSystem().LockDirectory(dir.path());
      ASSERT_TRUE(first) << first.error().code;
    } else if (c.holder == Holder::kKilled) {
      ASSERT_TRUE(testing::LeaveAKilledHoldersLock(dir.path(), testing::kRoot, LockPurpose::kRun));
    } else {
      WriteBytes(dir / kLockFileName, "");
    }
    ::chmod((dir / kLockFileName).c_str(), c.holder == Holder::kLeftReadOnly ? 0444 : 0644);
    const char answer = RunAsNobody(dir.path());
    if (answer == 's') GTEST_SKIP() << "setuid to nobody refused here";
    if (c.holder == Holder::kRunning) {
      EXPECT_EQ(answer, 'y') << "c: the second user's run converted; n: another status";
      EXPECT_EQ(ReadBytes(dir / kDataFileName), original);
      EXPECT_FALSE(Exists(dir / kBackupFileName));
      EXPECT_FALSE(Exists(dir / kNewFileName));
    } else {
      EXPECT_EQ(answer, 'c') << "y: a lock file nobody holds kept the run out";
      EXPECT_EQ(ReadBytes(dir / kBackupFileName), original);
      EXPECT_FALSE(Exists(dir / kLockFileName)) << "the taken-over lock goes with its run";
    }
  }
}
#endif

}  // namespace
}  // namespace qnl
