// Builds one Satz8_00 record from one Satz3_00 record by the field table.
//
// The converter keeps one buffer of each layout for its whole life and reuses
// them for every record: bytes a conversion does not set (a slot's tail behind
// its length, the notes area behind its terminator) keep what an earlier record
// put there, and the alignment gaps stay zero.
#pragma once

#include <cstddef>

#include "conversion_host.h"
#include "records.h"

namespace qnl {

inline constexpr std::size_t kTextCapacity = 40;
inline constexpr std::size_t kShortCapacity = 10;
inline constexpr std::size_t kMemoLimit = 10000;

class RecordConverter {
 public:
  // Converts source (Satz3_00::kSize bytes) into the kept target buffer.
  void Convert(const unsigned char* source, NotesStager& notes);
  const Satz8_00& target() const { return target_; }

  // Copies the target buffer into out, which must hold a record this converter
  // emitted before, or zeros: only the bytes a conversion can have changed are
  // copied, since all other bytes of the target buffer are still zero.
  void EmitInto(unsigned char* out) const;

 private:
  Satz3_00 source_;
  Satz8_00 target_;
  std::size_t memo_used_ = 0;  // leading bytes of the notes area ever written
};

}  // namespace qnl
