// The command line's work, apart from its platform's entry point.
#pragma once

#include <string>
#include <vector>

namespace qnl::cli {

// Runs qnlconv with its arguments (UTF-8, without the program name) and
// returns the exit code.
int Run(const std::vector<std::string>& arguments, bool show_progress);

}  // namespace qnl::cli
