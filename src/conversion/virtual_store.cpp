/*
 * Splits a folder's path into names, tests them against the Program Files folders, and rebuilds
 * the tail below the local application data.
 */
#include "virtual_store.h"

#include <algorithm>

#include "path_join.h"

namespace qnl {

std::string VirtualStoreFolder(const std::string& directory, const KnownFolders& folders) {
  const std::vector<std::string> path = PathNames(directory);
  const bool in_program_files =
      std::any_of(folders.program_files.begin(), folders.program_files.end(),
                  [&](const std::string& folder) { return LiesIn(path, PathNames(folder)); });
  // The second test also keeps back() below from an empty string.
  if (!in_program_files || folders.local_app_data.empty()) return "";
  // The drive goes; the rest of the path follows VirtualStore.
  std::string store = folders.local_app_data;
  if (store.back() != '\\' && store.back() != '/') store += '\\';
  store += "VirtualStore";
  // C:\Program Files\X with store D:\L\VirtualStore gives D:\L\VirtualStore\Program Files\X.
  for (std::size_t i = 1; i < path.size(); ++i) store += '\\' + path[i];
  return store;
}

}  // namespace qnl
