// write_floor OLD_FILE OUT_FILE: the least a conversion of OLD_FILE must do.
// Builds the expected output in memory first, then times only writing it to
// OUT_FILE in large writes and syncing it. Prints "wall_s cpu_s".
//
// Each 1 MiB piece is first copied into one small, hot buffer and written from
// there: on this sandboxed machine a write straight out of a buffer of hundreds
// of megabytes costs the kernel several times more (measured: 1.4 s against
// 0.4 s for 473 MB), and a floor that slow would flatter the converter.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <vector>

#include "reference_conversion.h"
#include "scratch_directory.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Aufruf: write_floor ALTE_DATEI AUSGABE\n", stderr);
    return 2;
  }
  const std::string expected = qnl::testing::ReferenceConversion(qnl::testing::ReadBytes(argv[1]));
  const char* output = expected.data();
  const std::size_t size = expected.size();
  constexpr std::size_t kChunk = 1 << 20;
  std::vector<char> hot(kChunk);

  auto start = std::chrono::steady_clock::now();
  double cpu_start = CpuSeconds();
  int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  for (std::size_t at = 0; at < size; at += kChunk) {
    std::size_t part = std::min(kChunk, size - at);
    std::memcpy(hot.data(), output + at, part);
    if (::write(fd, hot.data(), part) != static_cast<ssize_t>(part)) return 1;
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) return 1;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.4f %.4f\n", wall, CpuSeconds() - cpu_start);
  return 0;
}
