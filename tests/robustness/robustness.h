// Shared pieces of the robustness tests: what lies under a name, a full disk.
#pragma once

#include <cstdio>
#include <string>

#include "directory_state.h"

namespace qnl::testing {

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
