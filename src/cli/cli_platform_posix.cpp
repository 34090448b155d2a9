/*
 * Gives the command line its process setup, arguments and terminal test on POSIX.
 */
#include <csignal>
#include <unistd.h>

#include "cli_platform.h"

namespace qnl::cli {

void PrepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

std::vector<std::string> Arguments(int argc, char** argv) {
  // With argc 0 nothing is skipped, so the range stays empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace qnl::cli
