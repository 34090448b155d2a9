// Old (Satz3_00) records for tests, benchmarks and the demo directory.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace qnl::testing {

// Field values as raw Windows-1252 bytes; a slot's length byte is the value's
// length even beyond the slot's capacity (the characters are cut at the slot).
struct OldRecord {
  std::string text1, text2, text3, memo;
  std::array<unsigned char, 8> wert1{};
  std::string kurz1, kurz2, text4, text5;
};

std::string EncodeOldRecord(const OldRecord& record);

// A file of plausible records with German names, places and notes; the same
// seed gives the same bytes.
std::string PlausibleOldFile(std::size_t records, unsigned seed = 1);

// Records of two short names and a number, no notes: read as old records, the
// pieces of their conversion that are not all zero have possible length bytes.
std::string ShortAddresses(std::size_t records);

// Genuine old files that look unusual: empty records, mostly empty ones, a
// damaged length byte.
struct UnusualOldFile {
  const char* name;
  std::string bytes;
};
std::vector<UnusualOldFile> UnusualOldFiles();

}  // namespace qnl::testing
