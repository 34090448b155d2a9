// The conversion on files made from the fuzz input, on the native file services.
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  qnl::fuzz::RunAndCheck(bytes, size, qnl::NativeFileSystem(), false);
  return 0;
}
