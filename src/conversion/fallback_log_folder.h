// Where a run's block in the support log goes when its data folder takes no
// log: a folder of the user's own, one backend per platform.
#pragma once

#include <string>

namespace qnl {

// %LOCALAPPDATA%\Quirnel-Konverter on Windows, the XDG state folder
// ($XDG_STATE_HOME/quirnel-konverter, else ~/.local/state/quirnel-konverter)
// on POSIX; made when missing. A folder that could not be made is still
// named, for the front end to say where the log was refused. "" where the
// system names no such place.
std::string FallbackLogDirectory();

}  // namespace qnl
