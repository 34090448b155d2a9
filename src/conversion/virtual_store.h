// Windows Vista and later redirect an old program without a manifest that
// writes into a Program Files folder: its files land in
// %LOCALAPPDATA%\VirtualStore\Program Files…\…, and the copy in the installation
// folder stays as it was. The user's current data then lie in the VirtualStore.
#pragma once

#include <string>
#include <vector>

namespace qnl {

struct KnownFolders {
  std::vector<std::string> program_files;  // absolute; empty entries are ignored
  std::string local_app_data;
};

// The VirtualStore folder that matches directory (absolute, with a drive), or ""
// when directory lies in none of the Program Files folders. Folders compare
// without regard to case, on whole components; "\" and "/" both separate.
std::string VirtualStoreFolder(const std::string& directory, const KnownFolders& folders);

// Whether a program working in directory was started from inside a zip:
// Windows unpacks a program opened in a zip to a folder below the temporary
// one (temp_folder, as GetTempPath gives it) and starts it there. Both
// absolute with long names; compared as VirtualStoreFolder compares.
bool StartedFromZip(const std::string& directory, const std::string& temp_folder);

}  // namespace qnl
