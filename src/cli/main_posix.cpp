#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "qnlconv.h"

namespace qnl::cli {

std::string FullPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path full = fs::absolute(fs::path(std::u8string(path.begin(), path.end())), error);
  if (error) return "";
  const std::u8string text = full.lexically_normal().u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace qnl::cli

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is then a failed write
  // A reader that went away (qnlconv DIR | head) does not change the outcome.
  std::signal(SIGPIPE, SIG_IGN);
  return qnl::cli::Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                       ::isatty(STDERR_FILENO) != 0);
}
