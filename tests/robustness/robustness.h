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
#include "file_system.h"

namespace qnl::testing {

// The long tests (fault sweep, power loss, crash) run every Nth of their cases,
// N from QNL_CASE_STRIDE: under emulation, where every case takes 20 to 100
// times as long. Without it, every case.
inline std::size_t CaseStride() {
  const char* value = std::getenv("QNL_CASE_STRIDE");
  const long stride = value != nullptr ? std::strtol(value, nullptr, 10) : 1;
  return stride > 1 ? static_cast<std::size_t>(stride) : 1;
}

// The most free space FillUp fills: the tests mount a file system of 1 MiB.
inline constexpr std::uint64_t kSmallDiskBytes = 16 << 20;

// Writes a file "filler" into dir until its file system is full, as another
// program would. Only where little space is free, as in the test's own small
// file system, and never more than that: a test that went on where it should
// have stopped must not fill the disk it was started on. The free space comes
// from the file services the run uses (std::filesystem::space under Wine gives
// the figures of the drive, not of a file system mounted below it).
inline void FillUp(const std::string& dir) {
  const FileResult<std::uint64_t> free = NativeFileSystem().FreeSpace(dir);
  if (!free || *free > kSmallDiskBytes) {
    ADD_FAILURE() << "FillUp refuses " << dir << ": not a small file system of the test's own ("
                  << (free ? std::to_string(*free) + " bytes free" : Describe(free.error())) << ")";
    return;
  }
  std::FILE* filler = std::fopen((dir + "/filler").c_str(), "wb");
  const std::string chunk(64 * 1024, 'f');
  for (std::uint64_t written = 0; filler != nullptr && written <= *free; written += chunk.size()) {
    if (std::fwrite(chunk.data(), 1, chunk.size(), filler) != chunk.size()) break;
  }
  if (filler != nullptr) std::fclose(filler);
}

}  // namespace qnl::testing
