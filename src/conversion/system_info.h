// What a support record says about the machine, one backend per platform.
#pragma once

#include <string>

namespace qnl {

// The local date and time, "2026-12-15 14:07:52".
std::string LocalDateTime();
// The operating system and its version, e.g. "Windows 10.0.19045".
std::string SystemVersion();
// The system's own message for an error code of a FileError (UTF-8, one line).
std::string SystemErrorMessage(int code);

}  // namespace qnl
