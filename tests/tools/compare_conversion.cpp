// compare_conversion OLD NEW: exit 0 when NEW holds the conversion of OLD byte
// for byte, 1 with the first record that differs otherwise. Reads both in
// pieces, so that a 32-bit build checks files past 4 GiB.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "reference_conversion.h"

// Walks OLD and NEW in step: each pass converts up to 4096 old records in memory, reads just as
// many bytes of NEW as that conversion has, and compares the two. A short read of OLD ends the
// loop, and only then is NEW asked for surplus bytes. Wrong usage or a file that won't open gives
// 2, apart from the 1 for a difference.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Aufruf: compare_conversion ALT NEU\n", stderr);
    return 2;
  }
  std::ifstream old_file(argv[1], std::ios::binary), new_file(argv[2], std::ios::binary);
  if (!old_file || !new_file) {
    std::fputs("compare_conversion: cannot open both files\n", stderr);
    return 2;
  }
  constexpr std::size_t kPiece = 4096;  // records
  std::string target(11824, '\0'), old_records(kPiece * 184, '\0'), got;
  std::uint64_t record = 0;
  for (;;) {
    old_file.read(old_records.data(), static_cast<std::streamsize>(old_records.size()));
    const auto old_bytes = static_cast<std::size_t>(old_file.gcount());
    const std::string want =
        qnl::testing::ReferenceConversion(old_records.substr(0, old_bytes), target);
    got.assign(want.size(), '\0');
    new_file.read(got.data(), static_cast<std::streamsize>(got.size()));
    // Cut to what was really read, or the zeros filled in above could pass for converted bytes
    // where NEW ends early.
    got.resize(static_cast<std::size_t>(new_file.gcount()));
    if (got != want) {
      std::size_t at = 0;
      while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
      // Counts from 0: a NEW that ends after two whole records stops at byte 23648 of the first
      // piece and gives record 2, the first one lacking.
      const std::uint64_t differing = record + at / 11824;
      std::fprintf(stderr, "compare_conversion: differs in record %llu\n",
                   static_cast<unsigned long long>(differing));
      return 1;
    }
    record += old_bytes / 184;
    if (old_bytes < old_records.size()) break;
  }
  // Reading exactly the last bytes sets no end-of-file flag, so peek has to try for one more.
  if (new_file.peek() != std::ifstream::traits_type::eof()) {
    std::fprintf(stderr, "compare_conversion: more than %llu records\n",
                 static_cast<unsigned long long>(record));
    return 1;
  }
  std::printf("%llu records equal\n", static_cast<unsigned long long>(record));
  return 0;
}
