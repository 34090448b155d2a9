#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "qnlconv.h"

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
