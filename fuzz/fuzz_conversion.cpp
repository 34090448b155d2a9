// The conversion on files made from the fuzz input, on the native file services.
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  qnl::fuzz::RunAndCheck(bytes, size, qnl::NativeFileSystem(), false);
  // One input in sixteen also seeds the generators, whose files are larger.
  if (size >= 5 && (bytes[0] & 0xF0) == 0xF0)
    qnl::fuzz::CheckGenerated(static_cast<std::uint32_t>(
        bytes[1] | bytes[2] << 8 | bytes[3] << 16 | static_cast<std::uint32_t>(bytes[4]) << 24));
  return 0;
}
