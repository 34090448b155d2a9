/*
 * Turns 184-byte old records into 11824-byte new ones by copying fields between fixed offsets. The
 * target buffer is not cleared between records, so what a shorter value does not overwrite carries
 * over into the next output. A separate check tells whether a file can be what an interrupted
 * write of a conversion left.
 */
#include "reference_conversion.h"

#include <algorithm>
#include <cstring>

namespace qnl::testing {
namespace {

struct Slot {
  std::size_t old_offset, old_size, new_offset, capacity;
};

// Text1..Text3, Kurz1, Kurz2, Text4, Text5.
constexpr Slot kSlots[] = {{0, 26, 0, 40},       {26, 26, 41, 40},     {52, 26, 82, 40},
                           {128, 11, 10184, 10}, {139, 11, 10195, 10}, {150, 16, 10206, 40},
                           {166, 18, 10247, 40}};

}  // namespace

std::string ReferenceConversion(const std::string& old_file) {
  std::string target(11824, '\0');
  return ReferenceConversion(old_file, target);
}

std::string ReferenceConversion(const std::string& old_file, std::string& target) {
  std::string out;
  // A remainder shorter than a record is left out: 400 bytes give two records.
  for (std::size_t at = 0; at + 184 <= old_file.size(); at += 184) {
    const char* source = &old_file[at];
    for (const Slot& s : kSlots) {
      std::size_t length =
          std::min<std::size_t>(static_cast<unsigned char>(source[s.old_offset]), s.old_size - 1);
      length = std::min(length, s.capacity);
      target[s.new_offset] = static_cast<char>(length);
      // The rest of the slot keeps its old bytes: "Ott" after "Wolf" leaves the f behind it.
      std::memcpy(&target[s.new_offset + 1], source + s.old_offset + 1, length);
    }
    // Memo: the characters before the first zero byte, then a zero byte; all
    // 10001 bytes zero when nothing is left.
    std::size_t memo_length = std::min<std::size_t>(static_cast<unsigned char>(source[78]), 41);
    std::string memo(source + 79, memo_length);
    // Without a zero byte find returns npos, and min keeps the whole length.
    memo.resize(std::min(memo.size(), memo.find('\0')));
    if (memo.empty()) {
      std::memset(&target[123], 0, 10001);
    } else {
      std::memcpy(&target[123], memo.data(), memo.size());
      target[123 + memo.size()] = '\0';
    }
    std::memcpy(&target[10128], source + 120, 8);  // Wert1
    std::memset(&target[10136], 0, 48);            // Wert2..Wert7
    for (std::size_t slot : {10288, 10329, 10370, 10411, 10452, 10493, 10749, 11005, 11261, 11517,
                             11578, 11639, 11700})
      target[slot] = '\0';               // Text6..Mittel4 cleared
    std::memset(&target[11764], 0, 56);  // Zahl1..Zahl14
    out += target;
  }
  return out;
}

bool LeftByInterruptedRun(const std::string& file, const std::string& conversion) {
  if (file.size() > conversion.size()) return false;
  for (std::size_t block = 0; block < file.size(); block += 4096) {
    bool zeros = false;
    for (std::size_t sector = block; sector < std::min(block + 4096, file.size()); sector += 512) {
      const std::size_t size = std::min<std::size_t>(512, file.size() - sector);
      const bool equal = file.compare(sector, size, conversion, sector, size) == 0;
      // The flag holds until the block ends: if the third of its eight sectors differs, that one
      // and the five behind it must be zeros. The next block starts afresh.
      zeros = zeros || !equal;
      if (zeros && file.compare(sector, size, std::string(size, '\0')) != 0) return false;
    }
  }
  return true;
}

}  // namespace qnl::testing
