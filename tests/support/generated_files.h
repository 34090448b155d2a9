// Data files of many shapes, each made from a seed by the two layouts' field
// tables (written out here as numbers, apart from the program's own), for the
// format check's tests and the fuzzer's oracle.
#pragma once

#include <cstdint>
#include <string>

namespace qnl::testing {

struct GeneratedFile {
  std::string shape;  // what was made, for a failure's message
  std::string bytes;
};

// Old files as 3.xx/4.xx programs may leave them: amounts only, one text in n
// records, texts padded with zero bytes, stale slot tails, blank stretches, a
// torn end, sizes of whole records of both layouts with text records where a
// version-8 record starts. Each is a genuine old file.
GeneratedFile GeneratedOldFile(std::uint32_t seed);

// Whole version-8 files: as a version-8 program writes them (texts in every
// field, long notes, stale tails, bytes in the gaps), mostly blank, of small
// bytes, and our conversion of every old shape.
GeneratedFile GeneratedVersion8File(std::uint32_t seed);

}  // namespace qnl::testing
