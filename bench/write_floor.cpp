// write_floor OLD_FILE OUT_FILE: the least a conversion of OLD_FILE must do:
// write the very bytes of its output in large writes and sync them, with
// nothing else around it. bench/run times this whole process like qnlconv's.
// On stderr it prints "wall_s cpu_s" of the part from the output's open to its
// close alone.
//
// The output is made in memory one batch (about 1 MiB) at a time, right before
// each write, by the converter's own streaming, so that the floor spends no
// more on memory than the converter does: on this virtual machine, taking
// fresh memory costs a process more than writing the same amount. There is no
// check of the input, no rename and no directory sync.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "conversion_stream.h"
#include "cpu_time.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Aufruf: write_floor ALTE_DATEI AUSGABE\n", stderr);
    return 2;
  }
  qnl::RecordFile old_file;
  old_file.Open(qnl::NativeFileSystem().OpenForReading(argv[1]), qnl::Satz3_00::kSize);
  if (!old_file.IsOpen()) return 1;
  qnl::ReadBlock block;
  qnl::RecordConverter converter;
  qnl::TextControlStager notes;

  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = CpuSeconds();
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  const bool written = qnl::StreamConversion(
      old_file, block, converter, notes, [out](const unsigned char* records, std::size_t count) {
        const std::size_t bytes = count * qnl::Satz8_00::kSize;
        return ::write(out, records, bytes) == static_cast<ssize_t>(bytes);
      });
  if (!written || ::fsync(out) != 0 || ::close(out) != 0) return 1;
  std::fprintf(stderr, "%.4f %.4f\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
               CpuSeconds() - cpu_start);
  return 0;
}
