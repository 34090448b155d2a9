// The one buffer a run reads its files through.
#pragma once

#include <cstddef>
#include <vector>

#include "records.h"

namespace qnl {

// Old records are read 1024 at a time (188 KB).
inline constexpr std::size_t kReadRecords = 1024;

// Room for kReadRecords old records. A run reads all its files through one
// block: memory a process touches for the first time is slow to come by on some
// machines, and a fresh 188 KB for each file read cost a 1,000-record run a
// twentieth of its processor time.
class ReadBlock {
 public:
  ReadBlock() : bytes_(kReadRecords * Satz3_00::kSize) {}
  unsigned char* Record(std::size_t i) { return &bytes_[i * Satz3_00::kSize]; }

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace qnl
