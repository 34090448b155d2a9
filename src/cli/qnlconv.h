// The command line's work, apart from its platform's entry point.
#pragma once

#include <string>
#include <vector>

namespace qnl::cli {

// Runs qnlconv with its arguments (UTF-8, without the program name) and
// returns the exit code.
int Run(const std::vector<std::string>& arguments, bool show_progress);

// The absolute form of a path (UTF-8), "." and ".." resolved, or "" when the
// system cannot tell; defined beside each platform's entry point.
std::string FullPath(const std::string& path);

}  // namespace qnl::cli
