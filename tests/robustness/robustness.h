// Shared pieces of the robustness tests: what lies under a name, a full disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "directory_state.h"

namespace qnl::testing {

// The long tests (fault sweep, power loss, crash) run every Nth of their cases,
// N from QNL_CASE_STRIDE: under emulation, where every case takes 20 to 100
// times as long. Without it, every case.
inline std::size_t CaseStride() {
  const char* value = std::getenv("QNL_CASE_STRIDE");
  const long stride = value != nullptr ? std::strtol(value, nullptr, 10) : 1;
  return stride > 1 ? static_cast<std::size_t>(stride) : 1;
}

// The largest file system FillUp fills: the tests mount one of 1 MiB.
inline constexpr std::uintmax_t kSmallDiskBytes = 16 << 20;

// Writes a file "filler" into dir until its file system is full, as another
// program would. Only into the test's own small file system, and never more
// than it can hold: a test that went on where it should have stopped must not
// fill the disk it was started on.
inline void FillUp(const std::string& dir) {
  std::error_code error;
  const std::uintmax_t capacity = std::filesystem::space(dir, error).capacity;
  if (error || capacity > kSmallDiskBytes) {
    ADD_FAILURE() << "FillUp refuses " << dir << ": not a small file system of the test's own ("
                  << (error ? error.message() : std::to_string(capacity) + " bytes") << ")";
    return;
  }
  std::FILE* filler = std::fopen((dir + "/filler").c_str(), "wb");
  const std::string chunk(64 * 1024, 'f');
  for (std::uintmax_t written = 0; filler != nullptr && written < capacity;
       written += chunk.size()) {
    if (std::fwrite(chunk.data(), 1, chunk.size(), filler) != chunk.size()) break;
  }
  if (filler != nullptr) std::fclose(filler);
}

}  // namespace qnl::testing
