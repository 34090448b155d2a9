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

}  // namespace qnl
