// run_in_process OLD_FILE WORK_DIR: times DataFileConversion::Run alone, inside
// one process, on fresh copies of OLD_FILE. Prints "wall_s cpu_s" of each run;
// the first pays for faulting in fresh memory, the later ones reuse it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "conversion.h"
#include "cpu_time.h"
#include "recording_host.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Aufruf: run_in_process ALTE_DATEI ARBEITSVERZEICHNIS\n", stderr);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path work = argv[2];
  qnl::DataFileConversion conversion;
  for (int run = 0; run < 5; ++run) {
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy_file(argv[1], work / qnl::kDataFileName);
    ::sync();
    qnl::testing::RecordingHost host;
    auto start = std::chrono::steady_clock::now();
    double cpu_start = CpuSeconds();
    qnl::Outcome outcome = conversion.Run(work.string(), host).outcome;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (outcome != qnl::Outcome::kConverted) {
      std::fprintf(stderr, "run_in_process: %s\n", host.status.c_str());
      return 1;
    }
    std::printf("%.4f %.4f\n", wall, CpuSeconds() - cpu_start);
  }
  fs::remove_all(work);
  return 0;
}
