// The run's lock: the lock file in the data folder.
#include <gtest/gtest.h>

#include <string>

#include "conversion.h"
#include "file_system.h"
#include "recording_host.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qnl {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::ScratchDirectory;
using testing::WriteBytes;

// One holder at a time, this process included; the lock file goes with the
// lock; one that a power loss left (with or without bytes) is taken over.
TEST(DirectoryLock, OneHolderAtATimeAndALeftLockFileLocksNothing) {
  struct Case {
    const char* name;
    const char* left;  // the lock file's bytes before, or nullptr for none
  } cases[] = {{"no lock file", nullptr}, {"an empty one left", ""}, {"one with bytes", "xyz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    if (c.left) WriteBytes(dir / kLockFileName, c.left);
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
#endif

}  // namespace
}  // namespace qnl
