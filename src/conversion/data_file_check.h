// Recognises what a data file holds before anything is changed, by both record
// layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "format_facts.h"
#include "read_block.h"
#include "record_file.h"
#include "sha256.h"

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

// Both version-8 records hold the same fields as they read: a slot's length
// and characters, the notes up to their terminator, the values; bytes behind a
// slot's length or a terminator and the alignment gaps are no field's.
bool SameFields(const unsigned char* a, const unsigned char* b);

// Receives the conversion of `count` original records from record `first` on
// and the `stored` of them (fewer at data's end) that data holds whole at the
// same place; returns false to stop.
using RecordPairs =
    std::function<bool(std::uint64_t first, const unsigned char* converted,
                       const unsigned char* stored_records, std::size_t count, std::size_t stored)>;

// Converts original's whole records from its first, piece by piece in memory,
// and hands each piece to pairs beside data's records at the same place;
// original_digest, when given, takes every byte of original read. Reads data
// only where it holds whole version-8 records. False when a read failed or
// pairs stopped.
bool PairWithConversion(RecordFile& data, RecordFile& original, ReadBlock& block,
                        const RecordPairs& pairs, Sha256* original_digest = nullptr);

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
