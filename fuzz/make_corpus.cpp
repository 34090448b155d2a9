// make_corpus DIR FAULTS_DIR: writes the seed inputs of the fuzz targets
// fuzz_conversion and fuzz_faults.
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "fuzz_input.h"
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
  if (argc != 3) {
    std::fputs("Aufruf: make_corpus VERZEICHNIS FEHLER-VERZEICHNIS\n", stderr);
    return 2;
  }
  using qnl::testing::PlausibleOldFile;
  const std::string dir = argv[1], faults_dir = argv[2];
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
      // A damaged version-8 file beside its original: never converted.
      {"version-8-damaged", Input(6, 50000, PlausibleOldFile(8, 2))},
      {"older-backup-a-copy", Input(4, 0, valid)},
      {"version-8", Input(3, 0, PlausibleOldFile(1, 5))},
      {"converted-before", Input(7, 0, PlausibleOldFile(2, 5))},
      // One record in every hundred, the rest empty.
      {"mostly-empty", Input(8, 20 | 99 << 8, PlausibleOldFile(2, 2))},
      {"empty-records-first", Input(8, 100, PlausibleOldFile(5, 6))},
      // Short texts, and bytes in every alignment gap of the version-8 file.
      {"version-8-gap-bytes", Input(11, 0x5A01, qnl::testing::ShortAddresses(12))},
      // A first byte of 0xFF seeds the data file generators too.
      {"generated", Input(0xFF, 31, valid)},
  };
  try {
    std::filesystem::create_directories(dir);
    for (const auto& seed : seeds) qnl::testing::WriteBytes(dir + "/" + seed.name, seed.input);
    // One failing operation each, on an older backup and an interrupted run.
    std::filesystem::create_directories(faults_dir);
    for (unsigned op = 0; op < std::size(qnl::fuzz::kFaultOps); ++op) {
      const qnl::fuzz::FaultOp& fault_op = qnl::fuzz::kFaultOps[op];
      std::string fault{static_cast<char>(op),
                        static_cast<char>(fault_op.op == qnl::FileOp::kWrite ? 1 : 0)};
      qnl::testing::WriteBytes(faults_dir + "/" + fault_op.name + "-older-backup",
                               fault + seeds[4].input);
      qnl::testing::WriteBytes(faults_dir + "/" + fault_op.name + "-interrupted-run",
                               fault + seeds[5].input);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_corpus: %s\n", e.what());
    return 1;
  }
  return 0;
}
