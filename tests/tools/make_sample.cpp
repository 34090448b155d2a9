// make_sample RECORDS FILE [SEED]: writes an old data file of plausible records.
// make_sample unusual-N FILE: writes the Nth (from 0) of the unusual old files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sample_records.h"
#include "scratch_directory.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fputs("Aufruf: make_sample DATENSÄTZE DATEI [STARTWERT]\n", stderr);
    return 2;
  }
  const std::string what = argv[1];
  auto records = std::strtoull(argv[1], nullptr, 10);
  unsigned seed = argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
  try {
    if (what.starts_with("unusual-")) {
      auto files = qnl::testing::UnusualOldFiles();
      qnl::testing::WriteBytes(argv[2], files.at(std::stoul(what.substr(8))).bytes);
      return 0;
    }
    qnl::testing::WriteBytes(argv[2], qnl::testing::PlausibleOldFile(records, seed));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
