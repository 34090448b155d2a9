// Starts the command-line program as a child process (POSIX).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>

namespace qnl::testing {

struct Exit {
  int code = -1;  // the exit code, or -1 when a signal ended the process
  int signal = 0;
  std::string output;  // standard output
  std::string errors;  // standard error, where RunQnlconv reads it
};

// Runs qnlconv in dir to its end, with a limit on the size of the files it
// writes (RLIMIT_FSIZE, in bytes).
Exit RunQnlconv(const std::string& dir, rlim_t file_size_limit = RLIM_INFINITY);

// Runs qnlconv in dir to its end with its output into a pipe whose reader has
// already gone, as in qnlconv DIR | head.
Exit RunQnlconvIntoClosedPipe(const std::string& dir);

// Starts qnlconv in dir with its output discarded; the caller waits for it.
pid_t StartQnlconv(const std::string& dir);

// As another user (uid, gid) from the start, with the option (such as
// "--pruefen") before dir: started, its output discarded, or run to its end.
// Exit code 125 when the child could not become that user.
struct RunAs {
  uid_t uid;
  gid_t gid;
  const char* option = nullptr;
};
pid_t StartQnlconv(const std::string& dir, const RunAs& as);
Exit RunQnlconv(const std::string& dir, const RunAs& as);
// Waits for a started process.
Exit Wait(pid_t pid);

}  // namespace qnl::testing
