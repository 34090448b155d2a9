// A failure as support reads it in the log and on qnlconv's error stream.
#include "file_error.h"

#include <gtest/gtest.h>

#include <string>

#include "os_errors.h"
#include "system_info.h"

namespace qnl {
namespace {

TEST(FileError, DescribeNamesTheCallTheCodeTheWaitAndTheSystemsWords) {
  struct Case {
    FileError error;
    const char* call;
    const char* wait;
  } cases[] = {
      {{FileOp::kRename, testing::kDenied}, "Umbenennen", ""},
      // A wait shows in tenths of a second, a short one rounded up so that it
      // is not read as none.
      {{FileOp::kOpen, testing::kInUse, 60}, "Öffnen", ", 0,1 s gewartet"},
      {{FileOp::kWrite, testing::kDiskFull, 2000}, "Schreiben", ", 2,0 s gewartet"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(c.error), std::string(c.call) + ", Systemcode " +
                                     std::to_string(c.error.code) + c.wait + ": " +
                                     SystemErrorMessage(c.error.code));
  }
}

}  // namespace
}  // namespace qnl
