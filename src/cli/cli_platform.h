// What the command line needs of its platform.
#pragma once

#include <string>
#include <vector>

namespace qnl::cli {

// Sets the process up: a file-size limit becomes a failed write instead of a
// fatal signal, and the console takes UTF-8.
void PrepareProcess();
// The program's arguments after its name, as UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);
bool StandardErrorIsTerminal();

}  // namespace qnl::cli
