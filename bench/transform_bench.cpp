// Throughput of the per-record transform: converting records into the batch
// buffer, as a run does between its reads and writes; and of qnlconv
// --vergleichen, which converts and compares, on files in the page cache.
#include <benchmark/benchmark.h>

#include "conversion_compare.h"
#include "conversion_stream.h"
#include "data_file_names.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "scratch_directory.h"

namespace {

// Each iteration converts one batch of kBatchRecords records into the same output buffer. The
// input is built 64 batches long, so successive iterations work on different records and not on
// one batch that stays in the cache.
void TransformBatch(benchmark::State& state) {
  const std::string old_file = qnl::testing::PlausibleOldFile(qnl::kBatchRecords * 64);
  const std::size_t records = old_file.size() / qnl::Satz3_00::kSize;
  std::vector<unsigned char> out(qnl::kBatchRecords * qnl::Satz8_00::kSize);
  qnl::RecordConverter converter;
  qnl::TextControlStager notes;
  // next lives outside the timed loop and carries on from batch to batch; the modulo takes it back
  // to record 0 after the last one, so any number of iterations stays inside old_file.
  std::size_t next = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < qnl::kBatchRecords; ++i, next = (next + 1) % records) {
      converter.Convert(reinterpret_cast<const unsigned char*>(&old_file[next * 184]), notes);
      converter.EmitInto(&out[i * qnl::Satz8_00::kSize]);
    }
    // Nothing reads out, so without these two calls the compiler could treat the stores into it as
    // dead and drop them.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(out.size()));
  state.SetLabel("bytes = output");
}
BENCHMARK(TransformBatch);

void CompareWithConversion(benchmark::State& state) {
  const std::string old_file = qnl::testing::PlausibleOldFile(2000);
  qnl::testing::ScratchDirectory dir;
  qnl::testing::WriteBytes(dir / qnl::kBackupFileName, old_file);
  qnl::testing::WriteBytes(dir / qnl::kDataFileName, qnl::testing::ReferenceConversion(old_file));
  qnl::ReadBlock block;
  for (auto _ : state) {
    const qnl::Comparison c =
        qnl::CompareWithConversion(qnl::NativeFileSystem(), dir.path(), block);
    if (c.verdict != qnl::Comparison::kSame) state.SkipWithError(c.status.c_str());
  }
  // The 2000 must match the record count given to PlausibleOldFile above. Only the converted
  // file's bytes count, not those of the backup read beside it.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2000 *
                          static_cast<std::int64_t>(qnl::Satz8_00::kSize));
  state.SetLabel("bytes = quirnel.qnl");
}
BENCHMARK(CompareWithConversion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
