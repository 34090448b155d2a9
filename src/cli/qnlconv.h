// The command line's work, apart from its platform's entry point.
#pragma once

#include <string>
#include <vector>

namespace qnl::cli {

// Runs qnlconv with its arguments (UTF-8, without the program name) and
// returns the exit code.
int Run(const std::vector<std::string>& arguments, bool show_progress);

// The directory ("" for the current one) as an absolute path written as the
// platform writes it (\\server\share\folder stays so); as given where the
// system cannot tell. Defined beside each platform's entry point.
std::string AbsoluteDirectory(const std::string& directory);

// What is under a path: a folder, something else (a file), or nothing the
// caller may see; defined beside each entry point.
enum class PathKind { kFolder, kFile, kNone };
PathKind KindOfPath(const std::string& path);

// From now on Ctrl+C (SIGINT) no longer ends the process but asks the run to
// stop between two writes; InterruptRequested tells whether it came. Defined
// beside each entry point.
void CatchInterrupt();
bool InterruptRequested();

// What qnlconv says when started in a console of its own without a folder
// (a double-click), where it converts nothing; and, in a console of its own,
// after a run, before it waits for a key.
extern const char kOwnConsoleText[];
extern const char kPressAKeyText[];

enum class Stream { kOutput, kErrors };
// Writes UTF-8 text to standard output or error; defined by each entry point,
// as the platform's console wants it.
void Write(Stream stream, const std::string& text);

}  // namespace qnl::cli
