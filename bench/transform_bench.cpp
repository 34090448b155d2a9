// Throughput of the per-record transform: converting records into the batch
// buffer, as a run does between its reads and writes.
#include <benchmark/benchmark.h>

#include "conversion_stream.h"
#include "sample_records.h"

namespace {

void TransformBatch(benchmark::State& state) {
  const std::string old_file = qnl::testing::PlausibleOldFile(qnl::kBatchRecords * 64);
  const std::size_t records = old_file.size() / qnl::Satz3_00::kSize;
  std::vector<unsigned char> out(qnl::kBatchRecords * qnl::Satz8_00::kSize);
  qnl::RecordConverter converter;
  qnl::TextControlStager notes;
  std::size_t next = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < qnl::kBatchRecords; ++i, next = (next + 1) % records) {
      converter.Convert(reinterpret_cast<const unsigned char*>(&old_file[next * 184]), notes);
      converter.EmitInto(&out[i * qnl::Satz8_00::kSize]);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(out.size()));
  state.SetLabel("bytes = output");
}
BENCHMARK(TransformBatch);

}  // namespace

BENCHMARK_MAIN();
