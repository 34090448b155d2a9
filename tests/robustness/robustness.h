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

#ifdef _WIN32
#include <windows.h>

#include "wide_text.h"
#else
#include <sys/statvfs.h>
#endif

namespace qnl::testing {

// The long tests (fault sweep, power loss, crash, generated files) run every
// Nth of their cases, N from QNL_CASE_STRIDE: in the quick tier, and under
// emulation, where every case takes 20 to 100 times as long. Without it, every
// case.
inline std::size_t CaseStride() {
  const char* value = std::getenv("QNL_CASE_STRIDE");
  const long stride = value != nullptr ? std::strtol(value, nullptr, 10) : 1;
  return stride > 1 ? static_cast<std::size_t>(stride) : 1;
}

// The largest file system FillUp fills: the tests mount one of 1 MiB.
inline constexpr std::uint64_t kSmallDiskBytes = 16 << 20;

// The size of the file system that holds dir, 0 where it cannot be told. From
// the system itself: std::filesystem::space under Wine gives the drive's
// figures, not those of a file system mounted below it.
inline std::uint64_t FileSystemSize(const std::string& dir) {
#ifdef _WIN32
  ULARGE_INTEGER total;
  const std::wstring folder = WideFromUtf8(dir) + L"\\";
  return ::GetDiskFreeSpaceExW(folder.c_str(), nullptr, &total, nullptr) ? total.QuadPart : 0;
#else
  struct statvfs figures {};
  if (::statvfs(dir.c_str(), &figures) != 0) return 0;
  return static_cast<std::uint64_t>(figures.f_blocks) * figures.f_frsize;
#endif
}

// Writes a file "filler" into dir until its file system is full, as another
// program would. Only on a small file system such as the test's own, and never
// more than it has free: a test that went on where it should have stopped must
// not fill the disk it was started on, however little is left there.
inline void FillUp(const std::string& dir) {
  const std::uint64_t size = FileSystemSize(dir);
  const FileResult<std::uint64_t> free = NativeFileSystem().FreeSpace(dir);
  if (size == 0 || size > kSmallDiskBytes || !free) {
    ADD_FAILURE() << "FillUp refuses " << dir << ": not a small file system of the test's own ("
                  << size << " bytes in all)";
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
