/*
 * Launches qnlconv as a child process, with one fork-and-exec helper doing the child's setup for
 * both the started and the run-to-end variants. The started variants hand back a pid that the
 * caller must reap through Wait; the others reap the child themselves and return an Exit. Where
 * output is captured, the pipes are read to their ends before the child is reaped.
 */
#include "qnlconv_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qnl::testing {
namespace {

// Between fork and exec only async-signal-safe calls. The child gets SIGPIPE
// at its default, as from a shell, whatever the test runner ignores.
pid_t Start(const std::string& dir, rlim_t file_size_limit, int output_fd, int errors_fd = -1,
            const RunAs* as = nullptr) {
  // The spare null slot lets an option push dir back by one and still leaves the list terminated:
  // program, "--pruefen", dir, null.
  const char* argv[] = {QNL_QNLCONV, dir.c_str(), nullptr, nullptr};
  if (as != nullptr && as->option != nullptr) {
    argv[1] = as->option;
    argv[2] = dir.c_str();
  }
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Groups and gid go first, since after setuid the child no longer has the privilege to change
  // them.
  if (as != nullptr &&
      (::setgroups(0, nullptr) != 0 || ::setgid(as->gid) != 0 || ::setuid(as->uid) != 0))
    ::_exit(125);
  struct rlimit limit = {file_size_limit, file_size_limit};
  if (file_size_limit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  ::signal(SIGPIPE, SIG_DFL);
  ::dup2(output_fd, STDOUT_FILENO);
  if (errors_fd >= 0) ::dup2(errors_fd, STDERR_FILENO);
  ::execv(argv[0], const_cast<char* const*>(argv));
  ::_exit(127);
}

}  // namespace

Exit Wait(pid_t pid) {
  Exit exit;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Only one of the two applies, so a child killed by a signal keeps code at -1.
  if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
  return exit;
}

pid_t StartQnlconv(const std::string& dir) {
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = Start(dir, RLIM_INFINITY, null);
  ::close(null);
  return pid;
}

pid_t StartQnlconv(const std::string& dir, const RunAs& as) {
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = Start(dir, RLIM_INFINITY, null, -1, &as);
  ::close(null);
  return pid;
}

Exit RunQnlconvIntoClosedPipe(const std::string& dir) {
  int pipe_fds[2];
  // O_CLOEXEC closes the child's original descriptors at exec; the copies dup2 makes do not
  // inherit the flag and stay open.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  ::close(pipe_fds[0]);
  pid_t pid = Start(dir, RLIM_INFINITY, pipe_fds[1]);
  ::close(pipe_fds[1]);
  return pid < 0 ? Exit{} : Wait(pid);
}

// Reads fd to its end and closes it.
std::string ReadAll(int fd) {
  std::string text;
  char chunk[512];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

namespace {

Exit RunToItsEnd(const std::string& dir, rlim_t file_size_limit, const RunAs* as) {
  int output_fds[2], errors_fds[2];
  if (::pipe2(output_fds, O_CLOEXEC) != 0) return {};
  if (::pipe2(errors_fds, O_CLOEXEC) != 0) return {};
  // The parent's write ends must be closed before reading, or ReadAll would never see the end.
  // After a failed fork both reads then end at once, with empty text.
  pid_t pid = Start(dir, file_size_limit, output_fds[1], errors_fds[1], as);
  ::close(output_fds[1]);
  ::close(errors_fds[1]);
  // The few lines qnlconv writes fit in either pipe: one read after the other.
  std::string output = ReadAll(output_fds[0]);
  std::string errors = ReadAll(errors_fds[0]);
  Exit exit = pid < 0 ? Exit{} : Wait(pid);
  exit.output = output;
  exit.errors = errors;
  return exit;
}

}  // namespace

Exit RunQnlconv(const std::string& dir, rlim_t file_size_limit) {
  return RunToItsEnd(dir, file_size_limit, nullptr);
}

Exit RunQnlconv(const std::string& dir, const RunAs& as) {
  return RunToItsEnd(dir, RLIM_INFINITY, &as);
}

}  // namespace qnl::testing
