// Thousands of data files made from the two layouts, through the check: every
// old one is old, no version-8 one is. The quick tier and qemu take every Nth
// seed (QNL_CASE_STRIDE).
#include <gtest/gtest.h>

#include "data_file_check.h"
#include "generated_files.h"
#include "robustness.h"
#include "scratch_directory.h"

namespace qnl {
namespace {

DataFileKind Check(const std::string& path, const std::string& bytes) {
  testing::WriteBytes(path, bytes);
  RecordFile file;
  file.Open(NativeFileSystem().OpenForReading(path), Satz3_00::kSize);
  ReadBlock block;
  return CheckDataFile(file, block);
}

TEST(GeneratedFiles, EveryOldOneIsOldAndNoVersion8OneIs) {
  testing::ScratchDirectory dir;
  const std::string path = dir / "f";
  const auto stride = static_cast<std::uint32_t>(testing::CaseStride());
  for (std::uint32_t seed = 1000; seed < 3000; seed += stride) {
    const testing::GeneratedFile old = testing::GeneratedOldFile(seed);
    EXPECT_EQ(Check(path, old.bytes), DataFileKind::kOldRecords)
        << "seed " << seed << ": " << old.shape;
    const testing::GeneratedFile version8 = testing::GeneratedVersion8File(seed);
    EXPECT_NE(Check(path, version8.bytes), DataFileKind::kOldRecords)
        << "seed " << seed << ": " << version8.shape;
  }
}

}  // namespace
}  // namespace qnl
