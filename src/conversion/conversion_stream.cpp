#include "conversion_stream.h"

#include <algorithm>
#include <vector>

namespace qnl {

bool StreamConversion(RecordFile& source, ReadBlock& block, RecordConverter& converter,
                      NotesStager& notes, const BatchSink& sink, Sha256* digest) {
  // Zero at first, then each slot holds the record emitted into it last time,
  // as EmitInto requires.
  std::vector<unsigned char> out(kBatchRecords * Satz8_00::kSize);
  // ReadRecords stops at the last whole record, so no end test is needed.
  while (std::size_t count = source.ReadRecords(block.Record(0), kReadRecords)) {
    if (source.Failed()) return false;
    if (digest != nullptr) digest->Update(block.Record(0), count * Satz3_00::kSize);
    for (std::size_t first = 0; first < count; first += kBatchRecords) {
      std::size_t batch = std::min(kBatchRecords, count - first);
      for (std::size_t i = 0; i < batch; ++i) {
        converter.Convert(block.Record(first + i), notes);
        converter.EmitInto(&out[i * Satz8_00::kSize]);
      }
      if (!sink(out.data(), batch)) return false;
    }
  }
  return !source.Failed();
}

}  // namespace qnl
