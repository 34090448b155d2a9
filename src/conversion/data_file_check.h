// Recognises what a data file holds before anything is changed, by both record
// layouts.
#pragma once

#include "format_facts.h"
#include "read_block.h"
#include "record_file.h"

namespace qnl {

enum class DataFileKind {
  kOldRecords,       // Satz3_00 records, perhaps a few damaged slots among them
  kVersion8,         // whole Satz8_00 records, each well formed
  kVersion8Damaged,  // Satz8_00 records, most well formed, with damaged ones or a torn tail
  kOnlyZeros,        // nothing but zero bytes, in whole Satz8_00 records: blank in either layout
  kNotOldRecords,    // anything else: random bytes, text, a fragment alone
  kUnsure,           // both layouts explain the file equally: nothing tells them apart
  kUnreadable,       // a read failed
};

// Reads the file, opened with the old record size, from record 0 and leaves its
// position unspecified. A file that is not open is unreadable. Sets facts, when
// given, to what the old reading found.
DataFileKind CheckDataFile(RecordFile& file, ReadBlock& block, FormatFacts* facts = nullptr);

// Both files hold the same bytes. Reads both from their first byte and leaves
// their positions unspecified; false when either read fails.
bool SameBytes(RecordFile& a, RecordFile& b, ReadBlock& block);

// `converted`, opened with the old record size, holds the conversion of the
// whole records of `original`, field by field as each field reads: bytes
// behind a slot's length or a terminator and the alignment gaps are no field's.
// Reads each file once from its first byte; false when either read fails.
bool IsConversionOf(RecordFile& converted, RecordFile& original, ReadBlock& block);

// `data`'s first whole version-8 records, up to the first that differs, are
// the conversion of the first records of `original`, field by field, and one
// of them at least holds more than zeros: the start of a conversion of
// `original` that was torn or damaged after it. Leaves `original`'s position
// unspecified.
bool BeginsAsConversionOf(RecordFile& data, RecordFile& original, ReadBlock& block);

}  // namespace qnl
