// What a take-back leaves in a data folder: the marker quirnel.zurueck, which
// keeps every run from converting there until the office removes it, and the
// version-8 file kept as quirnel-v8-JJJJMMTT-HHMMSS.qnl. Reads only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"

namespace qnl {

// The refusal while the folder is taken back: the marker as a plain file, or
// anything else under its name, which is in the way as under every other
// name; nullptr while the name is free.
const char* TakenBackRefusal(FileSystem& fs, const std::string& directory);

// A version-8 file a take-back kept beside the data file.
struct KeptVersion8 {
  std::string name;                   // bare, as the folder lists it
  std::optional<std::uint64_t> size;  // none: a folder, a link, a second name
};
// Every quirnel-v8-*.qnl in directory, by name.
std::vector<KeptVersion8> KeptVersion8Files(FileSystem& fs, const std::string& directory);

}  // namespace qnl
