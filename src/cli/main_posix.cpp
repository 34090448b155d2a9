/*
 * Runs the converter on POSIX: main ignores two signals, then passes the arguments to Run and
 * returns its exit code. The other functions serve Run with paths, output and the interrupt state.
 * SIGINT only sets a flag, which nothing here clears again.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "qnlconv.h"

std::string qnl::cli::AbsoluteDirectory(const std::string& directory) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path path = directory.empty() ? fs::current_path(error) : fs::absolute(directory, error);
  if (error) return directory;
  path = path.lexically_normal();
  // A trailing slash leaves an empty filename: /a/b/ becomes /a/b, while / has no relative path
  // and stays.
  if (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  return path.string();
}

qnl::cli::PathKind qnl::cli::KindOfPath(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a folder counts as one; a dangling link gives kNone.
  if (::stat(path.c_str(), &st) != 0) return PathKind::kNone;
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

namespace {
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
extern "C" void OnInterrupt(int) { interrupted = true; }
}  // namespace

void qnl::cli::CatchInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // Without SA_RESTART, Ctrl+C could make a blocking read or write fail with EINTR.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

bool qnl::cli::InterruptRequested() { return interrupted; }

void qnl::cli::Write(Stream stream, const std::string& text) {
  std::FILE* to = stream == Stream::kOutput ? stdout : stderr;
  std::fputs(text.c_str(), to);
  std::fflush(to);
}

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is then a failed write
  // A reader that went away (qnlconv DIR | head) does not change the outcome.
  std::signal(SIGPIPE, SIG_IGN);
  return qnl::cli::Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                       ::isatty(STDERR_FILENO) != 0);
}
