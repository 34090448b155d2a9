// write_floor OLD_FILE OUT_FILE: the least a conversion of OLD_FILE must do:
// write the very bytes of its output in large writes and sync them, with
// nothing else around it. bench/run times this whole process like qnlconv's.
// On stderr it prints "wall_s cpu_s" of the part from the output's open to its
// close alone.
//
// The output is made in memory 88 records (about 1 MiB) at a time, right
// before each write, from old records read 1024 at a time, so that the floor
// spends no more on memory than the converter does: on this virtual machine,
// taking fresh memory costs a process more than writing the same amount.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "record_converter.h"
#include "cpu_time.h"

namespace {

constexpr std::size_t kReadRecords = 1024;
constexpr std::size_t kPerWrite = 88;  // about 1 MiB

// Reads up to `size` bytes; false on an error.
bool ReadFully(int fd, unsigned char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, buffer + got, size - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Aufruf: write_floor ALTE_DATEI AUSGABE\n", stderr);
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) return 1;
  std::vector<unsigned char> old_records(kReadRecords * qnl::Satz3_00::kSize);
  std::vector<unsigned char> piece(kPerWrite * qnl::Satz8_00::kSize);
  qnl::RecordConverter converter;
  qnl::TextControlStager notes;

  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = CpuSeconds();
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  std::size_t got = 0;
  while (ReadFully(in, old_records.data(), old_records.size(), got) && got > 0) {
    const std::size_t records = got / qnl::Satz3_00::kSize;
    for (std::size_t first = 0; first < records; first += kPerWrite) {
      const std::size_t count = std::min(kPerWrite, records - first);
      for (std::size_t i = 0; i < count; ++i) {
        converter.Convert(&old_records[(first + i) * qnl::Satz3_00::kSize], notes);
        converter.EmitInto(&piece[i * qnl::Satz8_00::kSize]);
      }
      const std::size_t bytes = count * qnl::Satz8_00::kSize;
      if (::write(out, piece.data(), bytes) != static_cast<ssize_t>(bytes)) return 1;
    }
  }
  if (::fsync(out) != 0 || ::close(out) != 0) return 1;
  std::fprintf(stderr, "%.4f %.4f\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
               CpuSeconds() - cpu_start);
  return 0;
}
