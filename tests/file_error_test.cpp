// A failure as support reads it in the log and on qnlconv's error stream.
#include "file_error.h"

#include <gtest/gtest.h>

#include <string>

#include "system_info.h"

namespace qnl {
namespace {

// The codes are plain numbers here: Describe only passes them on, and the
// system's words after the colon are its own.
TEST(FileError, DescribeNamesTheCallTheFileTheCodeTheWaitAndTheSystemsWords) {
  struct Case {
    FileFailure failure;
    const char* text;  // up to the system's words
  } cases[] = {
      {{{FileOp::kRename, 5}, "quirnel.qnl"}, "Umbenennen quirnel.qnl, Systemcode 5: "},
      // A wait shows in tenths of a second, a short one rounded up so that it
      // is not read as none.
      {{{FileOp::kOpen, 32, 60}, "quirnel.qnb"},
       "Öffnen quirnel.qnb, Systemcode 32, 0,1 s gewartet: "},
      {{{FileOp::kWrite, 27, 2000}, "quirnel.neu"},
       "Schreiben quirnel.neu, Systemcode 27, 2,0 s gewartet: "},
      // The folder itself has no file to name.
      {{{FileOp::kSyncDirectory, 112}, ""}, "Auf Datenträger sichern (Ordner), Systemcode 112: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(c.failure), c.text + SystemErrorMessage(c.failure.error.code));
  }
  EXPECT_EQ(Describe(FileError{FileOp::kLock, 38}),
            "Ordner sperren, Systemcode 38: " + SystemErrorMessage(38));
}

}  // namespace
}  // namespace qnl
