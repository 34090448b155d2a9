// The conversion on files made from the fuzz input, on the native file services.
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  qnl::fuzz::RunAndCheck(bytes, size, qnl::NativeFileSystem(), false);
  // One input in 256 also seeds the generators: their files are larger, up to
  // 35 MB, and would otherwise set the fuzzer's pace.
  if (size >= 5 && bytes[0] == 0xFF)
    qnl::fuzz::CheckGenerated(static_cast<std::uint32_t>(
        bytes[1] | bytes[2] << 8 | bytes[3] << 16 | static_cast<std::uint32_t>(bytes[4]) << 24));
  return 0;
}
