// Where the programs load DLLs from: the system directory, never their own
// folder. Their entry calls this before any other code of theirs runs.
#pragma once

namespace qnl {

// SetDefaultDllDirectories where Windows has it, otherwise
// KeepDllsToSystemDirectoryWithoutDefaults. With load_from_system_directory,
// LoadFromSystemDirectory in either case.
void KeepDllsToSystemDirectory(bool load_from_system_directory);

// For a Windows 7 without update KB2533623: the current directory out of the
// search, and LoadFromSystemDirectory.
void KeepDllsToSystemDirectoryWithoutDefaults();

// Loads from the system directory, by their full paths, the DLLs that system
// DLLs load by their bare names, so that no later load looks for them in the
// program's folder.
void LoadFromSystemDirectory();

}  // namespace qnl
