#include "all_status_texts.h"

#include "progress_display.h"
#include "status_texts.h"

namespace qnl::status {

std::vector<NamedText> AllStatusTexts() {
  std::vector<NamedText> all = {
      {"kConverted", kConverted},
      {"kNoDataFile", kNoDataFile},
      {"kAnotherRun", kAnotherRun},
      {"kOnlyBackup", kOnlyBackup},
      {"kDataNotAFile", kDataNotAFile},
      {"kDataLocked", kDataLocked},
      {"kDataReadOnly", kDataReadOnly},
      {"kDataInUse", kDataInUse},
      {"kDataUnreadable", kDataUnreadable},
      {"kBackupNotAFile", kBackupNotAFile},
      {"kSameFile", kSameFile},
      {"kAlreadyConverted", kAlreadyConverted},
      {"kVersion8", kVersion8},
      {"kVersion8WithBackup", kVersion8WithBackup},
      {"kNotOldRecords", kNotOldRecords},
      {"kUnknownWithBackup", kUnknownWithBackup},
      {"kBackupIsLink", kBackupIsLink},
      {"kBackupInUse", kBackupInUse},
      {"kDataNameTwice", kDataNameTwice},
      {"kBackupNameTwice", kBackupNameTwice},
      {"kBackupNotErasable", kBackupNotErasable},
      {"kInVirtualStore", kInVirtualStore},
      {"kNoWriteRights", kNoWriteRights},
      {"kUnexpectedBeforeChange", kUnexpectedBeforeChange},
      {"kNotRenamable", kNotRenamable},
      // 999.999 MB missing: a 4-GB old file needs about 263.000 MB.
      {"NotEnoughSpace", NotEnoughSpace(999'999ull << 20, 0), NotEnoughSpace(1255ull << 20, 0)},
      {"kDataVanished", kDataVanished},
      {"kFailedNotRestored", kFailedNotRestored},
      {"kOriginalGone", kOriginalGone},
      {"ProgressText", ProgressText(1, 1), ProgressText(42, 100)},
  };
  // The reasons each failure frame is used with (conversion.cpp).
  const char* const copy_reasons[] = {kReasonWrite, kReasonDiskFull, kReasonRead,
                                      kReasonUnexpected};
  for (const char* reason : copy_reasons) {
    all.push_back({"FailedRestored", FailedRestored(reason)});
    all.push_back({"FailedRestored+erased", FailedRestored(reason, true)});
    all.push_back({"FailedResumed", FailedResumed(reason)});
  }
  all.push_back({"FailedRestored+erased", FailedRestored(kReasonRename, true)});
  return all;
}

}  // namespace qnl::status
