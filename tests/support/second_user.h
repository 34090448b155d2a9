// A second user for tests that run as root (POSIX): nobody, for a stretch of
// this process or for a child, beside a lock that a killed run of the other
// user left.
#pragma once

#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "file_system.h"
#include "lock_holder.h"

namespace qnl::testing {

struct User {
  uid_t uid = 0;
  gid_t gid = 0;
};

inline constexpr User kRoot{};

// This process acts as user (its effective ids) until the end of the scope,
// then as root again.
class ActingAs {
 public:
  explicit ActingAs(User user) { ok_ = ::setegid(user.gid) == 0 && ::seteuid(user.uid) == 0; }
  ~ActingAs() {
    (void)!::seteuid(0);
    (void)!::setegid(0);
  }
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// nobody, where this process runs as root and the system has that user; ""
// then, else why there is no second user here.
inline std::string WhyNoSecondUser(User& nobody) {
  if (::geteuid() != 0) return "only root can act as another user here";
  const passwd* entry = ::getpwnam("nobody");
  if (entry == nullptr) return "no user nobody here";
  nobody = {entry->pw_uid, entry->pw_gid};
  // Root of a user namespace that maps no nobody cannot become one.
  const ActingAs trial(nobody);
  if (!trial.ok()) return "root here cannot act as nobody (a user namespace?)";
  return "";
}

// What a run or a forecast of user leaves that is killed while it holds the
// folder's lock: the lock file with its holder's text, mode 0644 under the
// usual umask, held by nobody. From a child of this process, killed; false
// when that child could not take the lock.
inline bool LeaveAKilledHoldersLock(const std::string& dir, User user, LockPurpose purpose) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t holder = ::fork();
  if (holder < 0) return false;
  if (holder == 0) {
    char taken = 'n';
    ::umask(022);
    if (::setgid(user.gid) == 0 && ::setuid(user.uid) == 0) {
      LockedDirectory held = NativeFileSystem().LockDirectory(dir);
      if (held && !(*held)->Tell(LockFileText(ThisProcessHolding(purpose)))) taken = 'y';
    }
    (void)!::write(ready[1], &taken, 1);
    ::pause();
    ::_exit(0);
  }
  char taken = 0;
  (void)!::read(ready[0], &taken, 1);
  ::kill(holder, SIGKILL);
  int wait_status = 0;
  ::waitpid(holder, &wait_status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  return taken == 'y';
}

}  // namespace qnl::testing
