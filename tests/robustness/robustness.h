// Shared pieces of the robustness tests: what lies under a name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "scratch_directory.h"

namespace qnl::testing {

inline constexpr char kAbsent[] = "<absent>";
inline constexpr char kDirectory[] = "<directory>";
inline constexpr char kNotAFile[] = "<not a file>";

// The bytes of the file under path, or what else is there: "<absent>",
// "<directory>", "<link to TARGET>" (links are not followed), "<not a file>"
// (a FIFO, a device), which is never opened.
inline std::string Describe(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path p = fs::u8path(path);
  fs::file_status status = fs::symlink_status(p, error);
  if (status.type() == fs::file_type::not_found) return kAbsent;
  if (status.type() == fs::file_type::directory) return kDirectory;
  if (status.type() == fs::file_type::symlink)
    return "<link to " + fs::read_symlink(p).string() + ">";
  if (status.type() != fs::file_type::regular) return kNotAFile;
  return ReadBytes(path);
}

// Writes a file "filler" into dir until its file system is full, as another
// program would.
inline void FillUp(const std::string& dir) {
  std::FILE* filler = std::fopen((dir + "/filler").c_str(), "wb");
  const std::string chunk(64 * 1024, 'f');
  while (filler != nullptr && std::fwrite(chunk.data(), 1, chunk.size(), filler) == chunk.size()) {
  }
  if (filler != nullptr) std::fclose(filler);
}

}  // namespace qnl::testing
