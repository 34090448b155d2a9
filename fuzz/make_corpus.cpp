// make_corpus DIR: writes the seed inputs of the conversion fuzz target.
#include <cstdio>
#include <filesystem>
#include <string>

#include "sample_records.h"
#include "scratch_directory.h"

namespace {

std::string Input(unsigned char kind, unsigned cut, const std::string& payload) {
  std::string input;
  input += static_cast<char>(kind);
  input += static_cast<char>(cut & 0xFF);
  input += static_cast<char>(cut >> 8);
  return input + payload;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Aufruf: make_corpus VERZEICHNIS\n", stderr);
    return 2;
  }
  using qnl::testing::PlausibleOldFile;
  const std::string dir = argv[1];
  const std::string valid = PlausibleOldFile(4, 7);
  std::string damaged = valid;
  damaged[78] = static_cast<char>(200);        // notes slot longer than its area
  damaged[184 + 166] = static_cast<char>(60);  // last slot of record 1 runs past the record
  damaged[2 * 184] = static_cast<char>(255);

  const struct {
    const char* name;
    std::string input;
  } seeds[] = {
      {"empty", ""},
      {"valid", Input(0, 0, valid)},
      {"valid-with-trailing-bytes", Input(0, 0, valid + "abc")},
      {"damaged-slots", Input(0, 0, damaged)},
      {"older-backup", Input(1, 32768, PlausibleOldFile(2, 3) + PlausibleOldFile(2, 4))},
      {"interrupted-run", Input(2, 30000, valid)},
      {"interrupted-run-changed", Input(6, 30000, valid)},
      {"version-8", Input(3, 0, PlausibleOldFile(1, 5))},
      {"converted-before", Input(7, 0, PlausibleOldFile(2, 5))},
  };
  try {
    std::filesystem::create_directories(dir);
    for (const auto& seed : seeds) qnl::testing::WriteBytes(dir + "/" + seed.name, seed.input);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_corpus: %s\n", e.what());
    return 1;
  }
  return 0;
}
