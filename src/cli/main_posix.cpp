#include <unistd.h>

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
  if (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  return path.string();
}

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
