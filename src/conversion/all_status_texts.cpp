#include "all_status_texts.h"

#include "progress_display.h"
#include "status_texts.h"

namespace qnl::status {

std::vector<NamedText> AllStatusTexts() {
  std::vector<NamedText> all = {
      {"kConverted", kConverted},
      // quirnel-1.qnb to quirnel-999.qnb.
      {"ConvertedOlderKept", ConvertedOlderKept("quirnel-999.qnb"),
       ConvertedOlderKept("quirnel-1.qnb")},
      {"kNoDataFile", kNoDataFile},
      {"kAnotherRun", kAnotherRun},
      {"kLockNotAFile", kLockNotAFile},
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
      {"kVersion8BackupUnreadable", kVersion8BackupUnreadable},
      {"kVersion8Damaged", kVersion8Damaged},
      {"kOnlyEmptyRecords", kOnlyEmptyRecords},
      {"kBackupUnreadable", kBackupUnreadable},
      {"kNewFileNotAFile", kNewFileNotAFile},
      {"kNoNameForOlderBackup", kNoNameForOlderBackup},
      {"kBackupNotMovable", kBackupNotMovable},
      {"kFormatUnsure", kFormatUnsure},
      {"kNotOldRecords", kNotOldRecords},
      {"kUnknownWithBackup", kUnknownWithBackup},
      {"kBackupIsLink", kBackupIsLink},
      {"kDataIsLink", kDataIsLink},
      {"kBackupInUse", kBackupInUse},
      {"kDataNameTwice", kDataNameTwice},
      {"kBackupNameTwice", kBackupNameTwice},
      {"kBackupNotErasable", kBackupNotErasable},
      {"kInVirtualStore", kInVirtualStore},
      {"kNoWriteRights", kNoWriteRights},
      {"kUnexpectedBeforeChange", kUnexpectedBeforeChange},
      {"kNotRenamable", kNotRenamable},
      {"kCancelled", kCancelled},
      // 999.999 MB missing: a 4-GB old file needs about 263.000 MB.
      {"NotEnoughSpace", NotEnoughSpace(999'999ull << 20, 0), NotEnoughSpace(1255ull << 20, 0)},
      {"kDataVanished", kDataVanished},
      {"kFailedNotRestored", kFailedNotRestored},
      {"kOriginalGone", kOriginalGone},
      {"ProgressText", ProgressText(1, 1), ProgressText(42, 100)},
  };
  // The reasons each failure frame is used with (conversion.cpp): a read fails
  // only while the new file is written, before an older backup is erased.
  const char* const reasons[] = {kReasonWrite, kReasonDiskFull, kReasonRead, kReasonRename,
                                 kReasonUnexpected};
  for (const char* reason : reasons) {
    all.push_back({"FailedRestored", FailedRestored(reason)});
    if (reason != kReasonRead)
      all.push_back({"FailedRestored+erased", FailedRestored(reason, true)});
    all.push_back({"FailedResumed", FailedResumed(reason)});
  }
  all.push_back(
      {"FailedOlderKept", FailedOlderKept("quirnel-999.qnb"), FailedOlderKept("quirnel-1.qnb")});
  return all;
}

}  // namespace qnl::status
