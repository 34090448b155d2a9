// Streams the conversion of a file of Satz3_00 records in batches of Satz8_00
// records, without holding the file in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "record_converter.h"
#include "record_file.h"

namespace qnl {

// Old records are read 1024 at a time (188 KB); new ones written 88 at a time
// (about 1 MiB): measured here, fewer and larger writes take a sixth off a run.
inline constexpr std::size_t kReadRecords = 1024;
inline constexpr std::size_t kBatchRecords = 88;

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

// Receives consecutive converted records; returns false to stop the stream.
using BatchSink = std::function<bool(const unsigned char* records, std::size_t count)>;

// Converts every whole record of source, from its position to its end, and hands
// them to sink in order. Returns false when the sink stopped it or a read failed.
bool StreamConversion(RecordFile& source, ReadBlock& block, RecordConverter& converter,
                      NotesStager& notes, const BatchSink& sink);

}  // namespace qnl
