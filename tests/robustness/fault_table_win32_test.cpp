// Faults that need the Win32 backend to stage: a data file held open by
// another handle that does not share it.
#include <windows.h>

#include <gtest/gtest.h>

#include "fault_rows.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "wide_text.h"

namespace qnl::testing {
namespace {

TEST(FaultTableWin32, DataFileHeldOpenWithoutSharing) {
  const std::string original = PlausibleOldFile(40);
  struct Row {
    const char* name;
    DWORD share;
    Outcome outcome;
  } rows[] = {
      {"held without sharing", 0, Outcome::kNothingChanged},
      {"held sharing reading only", FILE_SHARE_READ, Outcome::kNothingChanged},
      {"held sharing reading and writing, not renaming", FILE_SHARE_READ | FILE_SHARE_WRITE,
       Outcome::kNothingChanged},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, original);
    HANDLE held = ::CreateFileW(WideFromUtf8(dir / kDataFileName).c_str(), GENERIC_READ, row.share,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RecordingHost host;
    DataFileConversion conversion;
    Outcome outcome = conversion.Run(dir.path(), host);
    ::CloseHandle(held);
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(host.status, status::kDataInUse);
    EXPECT_TRUE(Describe(dir / kDataFileName) == original);
    EXPECT_EQ(Describe(dir / kBackupFileName), kAbsent);
  }
}

}  // namespace
}  // namespace qnl::testing
