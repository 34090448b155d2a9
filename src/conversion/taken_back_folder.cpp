#include "taken_back_folder.h"

#include "data_file_names.h"
#include "path_join.h"
#include "status_texts.h"

namespace qnl {

const char* TakenBackRefusal(FileSystem& fs, const std::string& directory) {
  const std::string marker = JoinPath(directory, kTakenBackMarkerName);
  if (!fs.NameTaken(marker)) return nullptr;
  if (!fs.IsPlainFile(marker)) return status::kMarkerNotAFile;
  // A take-back stopped halfway: the backup is the original it gives back, and
  // the version-8 file lies under its dated name (take_back.h).
  return fs.NameTaken(JoinPath(directory, kDataFileName)) ? status::kTakenBack
                                                          : status::kHalfTakenBack;
}

std::vector<KeptVersion8> KeptVersion8Files(FileSystem& fs, const std::string& directory) {
  std::vector<KeptVersion8> kept;
  for (std::string& name : fs.NamesLike(directory, kVersion8NamePrefix, ".qnl")) {
    const std::string path = JoinPath(directory, name);
    KeptVersion8 file{std::move(name), std::nullopt};
    if (fs.IsPlainFile(path))
      if (const FileResult<std::uint64_t> size = fs.ListedSize(path)) file.size = *size;
    kept.push_back(std::move(file));
  }
  return kept;
}

}  // namespace qnl
