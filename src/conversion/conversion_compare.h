// qnlconv --vergleichen: whether quirnel.qnl is still the conversion of
// quirnel.qnb, record by record and field by field as each field reads.
// Reads only: both files are opened for reading, shared, so that version 8
// may go on working meanwhile, and nothing is written, no lock and no log
// either.
#pragma once

#include <cstdint>
#include <string>

#include "file_error.h"
#include "file_system.h"
#include "read_block.h"
#include "record_file.h"

namespace qnl {

struct Comparison {
  enum Verdict { kSame, kChanged, kNotPossible } verdict = kNotPossible;
  std::string status;                 // the text qnlconv prints
  FileFailure cause;                  // the system's refusal behind a comparison not possible
  std::uint64_t records = 0;          // whole records of quirnel.qnb
  std::uint64_t same = 0;             // records of both alike
  std::uint64_t different = 0;        // records of both that differ, a torn last one included
  std::uint64_t first_different = 0;  // counted from 1; 0 for none
  std::uint64_t added = 0;    // records of quirnel.qnl past the original's, a torn one included
  std::uint64_t missing = 0;  // records of the original that quirnel.qnl lacks
  // Of every byte of each file, where it was read whole.
  std::string data_sha256, backup_sha256;
};

// Compares quirnel.qnl in directory with the conversion of quirnel.qnb,
// converted piece by piece in memory: memory stays the same for any size.
Comparison CompareWithConversion(FileSystem& fs, const std::string& directory, ReadBlock& block);

// The same for files open already, both with the old record size: data the
// version-8 file, backup the original. Reads each from its first byte.
Comparison CompareFiles(RecordFile& data, RecordFile& backup, ReadBlock& block);

}  // namespace qnl
