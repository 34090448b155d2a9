// What the figures of a conversion hide, told beside them: the old reading of
// the file, the records whose lengths are clamped, the bytes left behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "status_texts.h"

namespace qnl {

struct FormatFacts {
  bool known = false;               // the file was read as old records
  std::uint64_t records = 0;        // whole old records
  std::uint64_t clamped = 0;        // of them, with a length byte beyond its slot
  std::uint64_t first_clamped = 0;  // the first such record's number, from 1
  std::uint64_t tail = 0;           // bytes after the last whole record
};

// "Format: 1.478 alte Datensätze, keiner unmöglich", then one line each for
// clamped records and a tail, where there are any.
inline std::vector<std::string> FactLines(const FormatFacts& f) {
  using status::GroupedDigits;
  if (!f.known) return {};
  std::vector<std::string> lines = {
      "Format: " + GroupedDigits(f.records) + " alte Datensätze, " +
      (f.clamped == 0 ? std::string("keiner") : GroupedDigits(f.clamped)) + " unmöglich"};
  if (f.clamped > 0)
    lines.push_back("Gekürzte Datensätze: " + GroupedDigits(f.clamped) + " (erster: Nr. " +
                    GroupedDigits(f.first_clamped) + ")");
  if (f.tail > 0)
    lines.push_back("Rest am Ende: " + GroupedDigits(f.tail) + " Bytes (bleiben in quirnel.qnb)");
  return lines;
}

}  // namespace qnl
