// Streams the conversion of a file of Satz3_00 records in batches of Satz8_00
// records, without holding the file in memory.
#pragma once

#include <cstddef>
#include <functional>

#include "read_block.h"
#include "record_converter.h"
#include "record_file.h"
#include "sha256.h"

namespace qnl {

// New records are written 88 at a time (about 1 MiB): measured here, fewer and
// larger writes take a sixth off a run.
inline constexpr std::size_t kBatchRecords = 88;

// Receives consecutive converted records; returns false to stop the stream.
using BatchSink = std::function<bool(const unsigned char* records, std::size_t count)>;

// Converts every whole record of source, from its position to its end, and hands
// them to sink in order; digest, where given, takes every byte read. Returns
// false when the sink stopped it or a read failed.
bool StreamConversion(RecordFile& source, ReadBlock& block, RecordConverter& converter,
                      NotesStager& notes, const BatchSink& sink, Sha256* digest = nullptr);

}  // namespace qnl
