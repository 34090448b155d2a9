#include "virtual_store.h"

#include <algorithm>

namespace qnl {
namespace {

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + '\\') {
    if (c != '\\' && c != '/') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

// Windows folds case in names; ASCII covers the Program Files folders.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

bool LiesIn(const std::vector<std::string>& path, const std::vector<std::string>& folder) {
  return !folder.empty() && path.size() >= folder.size() &&
         std::equal(folder.begin(), folder.end(), path.begin(), SameIgnoringCase);
}

}  // namespace

std::string VirtualStoreFolder(const std::string& directory, const KnownFolders& folders) {
  const std::vector<std::string> path = Components(directory);
  const bool in_program_files =
      std::any_of(folders.program_files.begin(), folders.program_files.end(),
                  [&](const std::string& folder) { return LiesIn(path, Components(folder)); });
  if (!in_program_files || folders.local_app_data.empty()) return "";
  // The drive goes; the rest of the path follows VirtualStore.
  std::string store = folders.local_app_data;
  if (store.back() != '\\' && store.back() != '/') store += '\\';
  store += "VirtualStore";
  for (std::size_t i = 1; i < path.size(); ++i) store += '\\' + path[i];
  return store;
}

bool StartedFromZip(const std::string& directory, const std::string& temp_folder) {
  const std::vector<std::string> path = Components(directory), temp = Components(temp_folder);
  return path.size() > temp.size() && LiesIn(path, temp);
}

}  // namespace qnl
