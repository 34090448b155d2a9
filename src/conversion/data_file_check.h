// Recognises what a data file holds before anything is changed.
#pragma once

#include "conversion_stream.h"
#include "record_file.h"

namespace qnl {

enum class DataFileKind {
  kOldRecords,     // Satz3_00 records, perhaps a few damaged slots among them
  kVersion8,       // whole Satz8_00 records
  kNotOldRecords,  // anything else: random bytes, text, a fragment alone
  kUnreadable,     // a read failed
};

// Reads the file, opened with the old record size, from record 0 and leaves its
// position unspecified. A file that is not open is unreadable.
DataFileKind CheckDataFile(RecordFile& file, ReadBlock& block);

enum class PrefixMatch {
  kComplete,     // the file is the whole conversion of the backup
  kInterrupted,  // what a run writing it may leave when interrupted (see below)
  kDiffers,
};

// Compares the bytes of the open file converted with the conversion of the open
// backup (opened with the old record size), as a fresh run of this program would
// make it. A run interrupted by a crash or power loss leaves a file no longer
// than the conversion, equal to it except for 4096-byte blocks (counted from
// the start of the file) that read as zeros from a 512-byte boundary on. Reads
// both from their first byte and leaves the backup's position unspecified.
PrefixMatch MatchConversionOf(RecordFile& backup, RecordFile& converted, ReadBlock& block);

}  // namespace qnl
