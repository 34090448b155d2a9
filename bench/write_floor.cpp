// write_floor OLD_FILE OUT_FILE: the least a conversion of OLD_FILE must do:
// write the very bytes of its output in large writes and sync them. Prints
// "wall_s cpu_s" of the writes and the sync alone.
//
// The output is made piece by piece between the timed writes: a floor that
// held all of it in memory would be slower than the converter here, since
// writes from a process with hundreds of megabytes resident cost this
// sandboxed machine several times more (measured: 1.0-1.2 s against 0.4 s
// for 473 MB).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "record_converter.h"
#include "scratch_directory.h"
#include "cpu_time.h"

namespace {

using Clock = std::chrono::steady_clock;

// Adds the wall and processor time of one call to the totals.
struct Stopwatch {
  double wall = 0, cpu = 0;
  template <typename Call>
  bool Time(Call call) {
    auto start = Clock::now();
    double cpu_start = CpuSeconds();
    bool ok = call();
    cpu += CpuSeconds() - cpu_start;
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    return ok;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Aufruf: write_floor ALTE_DATEI AUSGABE\n", stderr);
    return 2;
  }
  const std::string old_file = qnl::testing::ReadBytes(argv[1]);
  const std::size_t records = old_file.size() / qnl::Satz3_00::kSize;
  constexpr std::size_t kPerWrite = 88;  // about 1 MiB
  std::vector<unsigned char> piece(kPerWrite * qnl::Satz8_00::kSize);
  qnl::RecordConverter converter;
  qnl::TextControlStager notes;

  Stopwatch watch;
  int fd = -1;
  watch.Time([&] {
    fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0;
  });
  if (fd < 0) return 1;
  for (std::size_t first = 0; first < records; first += kPerWrite) {
    std::size_t count = std::min(kPerWrite, records - first);
    for (std::size_t i = 0; i < count; ++i) {
      converter.Convert(
          reinterpret_cast<const unsigned char*>(&old_file[(first + i) * qnl::Satz3_00::kSize]),
          notes);
      converter.EmitInto(&piece[i * qnl::Satz8_00::kSize]);
    }
    std::size_t bytes = count * qnl::Satz8_00::kSize;
    if (!watch.Time(
            [&] { return ::write(fd, piece.data(), bytes) == static_cast<ssize_t>(bytes); }))
      return 1;
  }
  if (!watch.Time([&] { return ::fsync(fd) == 0 && ::close(fd) == 0; })) return 1;
  std::printf("%.4f %.4f\n", watch.wall, watch.cpu);
  return 0;
}
