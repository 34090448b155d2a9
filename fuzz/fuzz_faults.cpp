// The conversion with one failing file operation, chosen by the fuzz input:
//   byte 0   the operation (low three bits, kFaultOps), sticky from then on (bit 7)
//   byte 1   which call of it fails, 1 to 64
//   the rest as for fuzz_conversion
#include "faulty_file_system.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return 0;
  qnl::testing::FaultyFileSystem fs;
  fs.FailAt(qnl::fuzz::kFaultOps[bytes[0] & 7u].op, (bytes[1] & 63u) + 1, (bytes[0] & 0x80u) != 0);
  qnl::fuzz::RunAndCheck(bytes + 2, size - 2, fs, true);
  return 0;
}
