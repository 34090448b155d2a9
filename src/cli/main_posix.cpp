#include <unistd.h>

#include <csignal>

#include "qnlconv.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is then a failed write
  // A reader that went away (qnlconv DIR | head) does not change the outcome.
  std::signal(SIGPIPE, SIG_IGN);
  return qnl::cli::Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                       ::isatty(STDERR_FILENO) != 0);
}
