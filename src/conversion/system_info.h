// What a support record says about the machine, one backend per platform.
#pragma once

#include <string>

namespace qnl {

// The local date and time with its offset from UTC, "2026-12-15 14:07:52 +01:00".
std::string LocalDateTime();
// The operating system by its name, its width and its version, e.g.
// "Windows 11 23H2, 64 Bit (10.0.22631)".
std::string SystemVersion();
// The computer's name and the user's, as the system knows them ("" when it
// does not say).
std::string ComputerName();
std::string UserName();
// Whether the program runs with an administrator's rights: "als Administrator",
// "ohne Administratorrechte", or "Rechte unbekannt".
std::string Elevation();
// The program's own file, as the system started it.
std::string ProgramPath();
// The system's own message for an error code of a FileError (UTF-8, one line).
std::string SystemErrorMessage(int code);

}  // namespace qnl
