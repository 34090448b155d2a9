#include "conversion_stream.h"

#include <vector>

namespace qnl {

bool StreamConversion(RecordFile& source, RecordConverter& converter, NotesStager& notes,
                      const BatchSink& sink) {
  std::vector<unsigned char> in(kBatchRecords * Satz3_00::kSize);
  // Zero at first, then each slot holds the record emitted into it last time,
  // as EmitInto requires.
  std::vector<unsigned char> out(kBatchRecords * Satz8_00::kSize);
  while (!source.AtEnd()) {
    std::size_t count = source.ReadRecords(in.data(), kBatchRecords);
    if (source.Failed()) return false;
    for (std::size_t i = 0; i < count; ++i) {
      converter.Convert(&in[i * Satz3_00::kSize], notes);
      converter.EmitInto(&out[i * Satz8_00::kSize]);
    }
    if (count > 0 && !sink(out.data(), count)) return false;
  }
  return !source.Failed();
}

}  // namespace qnl
