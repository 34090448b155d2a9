/*
 * Builds the table that ties each status text to its key and exit code, and looks a finished run's
 * text up in it. AllStatusTexts creates the entries afresh on each call: first the listed ones,
 * then the failures composed with a reason. KeyOfStatus walks them in that order and takes the
 * first that fits, by equality for a fixed text and by beginning and end for one with a name or
 * figure inside. How an entry fills before and after therefore decides how it is recognised.
 */
#include "all_status_texts.h"

#include "progress_display.h"
#include "status_texts.h"

namespace qnl::status {
namespace {

namespace ec = qnl::exit_code;

NamedText Fixed(const char* name, const char* text, const char* key, int code) {
  // The text is also stored as before, with after left empty; KeyOfStatus takes this pair as the
  // sign of a fixed text and then compares the whole. The empty quoted means that the guide quotes
  // the text itself.
  return {name, text, {}, key, code, text, {}};
}

// A text only qnlconv prints.
NamedText CommandLine(const char* name, const char* text, const char* key, int code) {
  // Filled like Fixed, so it is matched as a whole too; only the last value differs and sets
  // in_window to false.
  return {name, text, {}, key, code, text, {}, false};
}

}  // namespace

std::vector<NamedText> AllStatusTexts() {
  // The values are given by position, so their order must follow the members of NamedText: name,
  // text, quoted, key, exit code, before, after, in_window. An entry with a name or figure inside
  // brings its own before and after, as its text here is only one sample. The code follows the
  // state a run leaves, not the cause: an exception while deciding gives kUnexpectedBeforeChange
  // and 5, one during the later steps normally a restored failure and 2. The statuses that
  // conversion.cpp returns with Outcome::kFailedNotRestored carry 3.
  std::vector<NamedText> all = {
      Fixed("kConverted", kConverted, "KONVERTIERT", ec::kConverted),
      // quirnel-1.qnb to quirnel-999.qnb.
      {"ConvertedOlderKept", ConvertedOlderKept("quirnel-999.qnb"),
       ConvertedOlderKept("quirnel-1.qnb"), "KONVERTIERT_AELTERE_BEHALTEN", ec::kConverted,
       kConvertedOlderKeptBefore, kConvertedOlderKeptAfter},
      Fixed("kNoDataFile", kNoDataFile, "KEINE_DATENDATEI", ec::kNotConvertible),
      Fixed("kAnotherRun", kAnotherRun, "GESPERRT_ANDERER_LAUF", ec::kFixable),
      Fixed("kAnotherCheck", kAnotherCheck, "GESPERRT_PRUEFUNG", ec::kFixable),
      Fixed("kLockNotAFile", kLockNotAFile, "SPERRDATEI_KEINE_DATEI", ec::kFixable),
      Fixed("kOnlyBackup", kOnlyBackup, "NUR_QNB", ec::kNotConvertible),
      Fixed("kDataNotAFile", kDataNotAFile, "QNL_KEINE_DATEI", ec::kFixable),
      Fixed("kDataLocked", kDataLocked, "QNL_NICHT_ZU_OEFFNEN", ec::kFixable),
      Fixed("kDataReadOnly", kDataReadOnly, "QNL_SCHREIBGESCHUETZT", ec::kFixable),
      Fixed("kDataInUse", kDataInUse, "GESPERRT_OFFEN", ec::kFixable),
      Fixed("kDataUnreadable", kDataUnreadable, "QNL_NICHT_LESBAR", ec::kFixable),
      Fixed("kBackupNotAFile", kBackupNotAFile, "QNB_KEINE_DATEI", ec::kFixable),
      Fixed("kSameFile", kSameFile, "QNL_QNB_DIESELBE_DATEI", ec::kFixable),
      Fixed("kAlreadyConverted", kAlreadyConverted, "NICHT_NOETIG_KONVERTIERT", ec::kNotNeeded),
      Fixed("kVersion8", kVersion8, "NICHT_NOETIG_VERSION8", ec::kNotNeeded),
      Fixed("kVersion8BackupUnreadable", kVersion8BackupUnreadable,
            "NICHT_NOETIG_VERSION8_QNB_NICHT_LESBAR", ec::kNotNeeded),
      Fixed("kVersion8Damaged", kVersion8Damaged, "VERSION8_BESCHAEDIGT", ec::kNotConvertible),
      Fixed("kOnlyEmptyRecords", kOnlyEmptyRecords, "NUR_LEERE_DATENSAETZE", ec::kNotConvertible),
      Fixed("kBackupUnreadable", kBackupUnreadable, "NUR_QNB_NICHT_LESBAR", ec::kFixable),
      Fixed("kNewFileNotAFile", kNewFileNotAFile, "NEU_KEINE_DATEI", ec::kFixable),
      // Mended in the office by removing the marker; the file itself converts.
      Fixed("kTakenBack", kTakenBack, "GESPERRT_ZURUECKGENOMMEN", ec::kFixable),
      Fixed("kMarkerNotAFile", kMarkerNotAFile, "ZURUECK_KEINE_DATEI", ec::kFixable),
      Fixed("kNoNameForOlderBackup", kNoNameForOlderBackup, "KEIN_NAME_FUER_AELTERE_QNB",
            ec::kFixable),
      Fixed("kBackupNotMovable", kBackupNotMovable, "AELTERE_QNB_NICHT_UMBENENNBAR", ec::kFixable),
      Fixed("kFormatUnsure", kFormatUnsure, "FORMAT_UNSICHER", ec::kNotConvertible),
      Fixed("kNotOldRecords", kNotOldRecords, "FREMDES_FORMAT", ec::kNotConvertible),
      Fixed("kUnknownWithBackup", kUnknownWithBackup, "UNBEKANNTES_FORMAT", ec::kNotConvertible),
      Fixed("kBackupIsLink", kBackupIsLink, "QNB_VERWEIS", ec::kFixable),
      Fixed("kDataIsLink", kDataIsLink, "QNL_VERWEIS", ec::kFixable),
      Fixed("kBackupInUse", kBackupInUse, "AELTERE_QNB_OFFEN", ec::kFixable),
      Fixed("kDataNameTwice", kDataNameTwice, "QNL_ZWEIMAL", ec::kFixable),
      Fixed("kBackupNameTwice", kBackupNameTwice, "QNB_ZWEIMAL", ec::kFixable),
      Fixed("kBackupNotErasable", kBackupNotErasable, "AELTERE_QNB_NICHT_LOESCHBAR", ec::kFixable),
      Fixed("kInVirtualStore", kInVirtualStore, "VIRTUALSTORE", ec::kFixable),
      Fixed("kNoWriteRights", kNoWriteRights, "KEINE_SCHREIBRECHTE", ec::kFixable),
      Fixed("kUnexpectedBeforeChange", kUnexpectedBeforeChange, "INTERNER_FEHLER_NICHTS_GEAENDERT",
            ec::kFixable),
      Fixed("kNotRenamable", kNotRenamable, "QNL_NICHT_UMBENENNBAR", ec::kFixable),
      Fixed("kCancelled", kCancelled, "ABGEBROCHEN", ec::kCancelled),
      Fixed("kCancelledLeftoverErased", kCancelledLeftoverErased, "ABGEBROCHEN_ALTE_NEU_GELOESCHT",
            ec::kCancelled),
      // 999.999 MB missing: a 4-GB old file needs about 263.000 MB.
      {"NotEnoughSpace", NotEnoughSpace(999'999ull << 20, 0), NotEnoughSpace(1255ull << 20, 0),
       "SPEICHERPLATZ_FEHLT", ec::kFixable, kNotEnoughSpaceBefore, kNotEnoughSpaceAfter},
      Fixed("kDataVanished", kDataVanished, "ABGEBROCHEN_DATEN_FEHLEN", ec::kFailedMoved),
      Fixed("kFailedNotRestored", kFailedNotRestored, "FEHLGESCHLAGEN_ORIGINAL_IN_QNB",
            ec::kFailedMoved),
      Fixed("kOriginalGone", kOriginalGone, "FEHLGESCHLAGEN_DATEN_FEHLEN", ec::kFailedMoved),
      Fixed("kHalfTakenBack", kHalfTakenBack, "ZURUECKNEHMEN_HALB", ec::kFixable),
      // qnlconv --vergleichen; figures at their widest: 4 GiB of old records.
      {"CompareSame", CompareSame(23'342'214), CompareSame(40'000), "VERGLEICH_GLEICH",
       ec::kConverted, kCompareSameBefore, kCompareSameAfter, false},
      {"CompareChanged", CompareChanged(23'342'214, 23'342'214, 999'999'999, 23'342'214),
       CompareChanged(12, 17'331, 40, 0), "VERGLEICH_GEAENDERT", ec::kNotNeeded,
       kCompareChangedBefore, kCompareChangedAfter, false},
      CommandLine("kCompareNoData", kCompareNoData, "VERGLEICH_QNL_FEHLT", ec::kNotConvertible),
      CommandLine("kCompareNoBackup", kCompareNoBackup, "VERGLEICH_QNB_FEHLT", ec::kNotConvertible),
      CommandLine("kCompareDataNotAFile", kCompareDataNotAFile, "VERGLEICH_QNL_KEINE_DATEI",
                  ec::kFixable),
      CommandLine("kCompareBackupNotAFile", kCompareBackupNotAFile, "VERGLEICH_QNB_KEINE_DATEI",
                  ec::kFixable),
      CommandLine("kCompareDataUnreadable", kCompareDataUnreadable, "VERGLEICH_QNL_NICHT_LESBAR",
                  ec::kFixable),
      CommandLine("kCompareBackupUnreadable", kCompareBackupUnreadable,
                  "VERGLEICH_QNB_NICHT_LESBAR", ec::kFixable),
      CommandLine("kCompareNotVersion8", kCompareNotVersion8, "VERGLEICH_QNL_NICHT_VERSION8",
                  ec::kNotConvertible),
      CommandLine("kCompareBackupNotOld", kCompareBackupNotOld, "VERGLEICH_QNB_FREMDES_FORMAT",
                  ec::kNotConvertible),
      // qnlconv --zuruecknehmen.
      {"TakenBack", TakenBack("quirnel-v8-20261218-235959.qnl"),
       TakenBack("quirnel-v8-20261218-061500.qnl"), "ZURUECKGENOMMEN", ec::kConverted,
       kTakenBackBefore, kTakenBackAfter, false},
      {"ChangedSince", ChangedSince(23'342'214, 999'999'999, 23'342'214), ChangedSince(12, 40, 0),
       "ZURUECKNEHMEN_GEAENDERT", ec::kFixable, kChangedSinceBefore, kChangedSinceAfter, false},
      CommandLine("kAlreadyTakenBack", kAlreadyTakenBack, "NICHT_NOETIG_ZURUECKGENOMMEN",
                  ec::kNotNeeded),
      CommandLine("kTakeBackNoBackup", kTakeBackNoBackup, "ZURUECKNEHMEN_QNB_FEHLT",
                  ec::kNotConvertible),
      CommandLine("kTakeBackNotVersion8", kTakeBackNotVersion8, "ZURUECKNEHMEN_QNL_NICHT_VERSION8",
                  ec::kNotConvertible),
      CommandLine("kTakeBackBackupNotOld", kTakeBackBackupNotOld,
                  "ZURUECKNEHMEN_QNB_FREMDES_FORMAT", ec::kNotConvertible),
      CommandLine("kTakeBackBackupUnreadable", kTakeBackBackupUnreadable,
                  "ZURUECKNEHMEN_QNB_NICHT_LESBAR", ec::kFixable),
      CommandLine("kVersion8NameTaken", kVersion8NameTaken, "ZURUECKNEHMEN_NAME_VERGEBEN",
                  ec::kFixable),
      CommandLine("kMarkerMismatch", kMarkerMismatch, "ZURUECK_PASST_NICHT", ec::kFixable),
      CommandLine("kMarkerNotWritable", kMarkerNotWritable, "ZURUECK_NICHT_SCHREIBBAR",
                  ec::kFixable),
      CommandLine("kTakeBackHalfway", kTakeBackHalfway, "ZURUECKNEHMEN_UNTERBROCHEN",
                  ec::kFailedMoved),
      CommandLine("kTakeBackBegun", kTakeBackBegun, "ZURUECKNEHMEN_BEGONNEN", ec::kFailedInPlace),
      // Shown while the run goes on; no run ends with it.
      {"ProgressText", ProgressText(1, 1), ProgressText(42, 100)},
  };
  // The reasons each failure frame is used with (conversion.cpp): a read fails
  // only while the new file is written, before an older backup is erased.
  const char* const reasons[] = {kReasonWrite, kReasonDiskFull, kReasonRead, kReasonRename,
                                 kReasonUnexpected};
  // Five reasons give 14 entries: five restored, four with the older backup erased, and five
  // resumed. A reason newly passed to a failure in conversion.cpp has to be added to the array, or
  // KeyOfStatus will not find the text composed with it.
  for (const char* reason : reasons) {
    const std::string restored = FailedRestored(reason), resumed = FailedResumed(reason);
    // The composed text serves as text and as before, which makes it a fixed text for KeyOfStatus.
    // The key is the same for all reasons, so a batch sees only what state the folder is in; the
    // reason itself is in the message.
    all.push_back({"FailedRestored",
                   restored,
                   {},
                   "FEHLGESCHLAGEN_UNVERAENDERT",
                   ec::kFailedInPlace,
                   restored});
    // This compares pointers, not characters; it works because the array was filled from this same
    // constant.
    if (reason != kReasonRead) {
      // The second argument matches files.older_erased in Convert. It gets a key of its own
      // because the data file is back under its name, but the older backup is not.
      const std::string erased = FailedRestored(reason, true);
      all.push_back({"FailedRestored+erased",
                     erased,
                     {},
                     "FEHLGESCHLAGEN_AELTERE_QNB_GELOESCHT",
                     ec::kFailedInPlace,
                     erased});
    }
    // The original lies in quirnel.qnb as the interrupted run left it.
    all.push_back({"FailedResumed",
                   resumed,
                   {},
                   "FEHLGESCHLAGEN_ORIGINAL_IN_QNB_WIE_ZUVOR",
                   ec::kFailedInPlace,
                   resumed});
  }
  // Stands outside the loop because this text carries the older backup's new name and no reason.
  // One entry with before and after thus covers every number from quirnel-1.qnb to
  // quirnel-999.qnb. The code is 2, as the data file is under its own name and only the older
  // backup kept the other one.
  all.push_back({"FailedOlderKept", FailedOlderKept("quirnel-999.qnb"),
                 FailedOlderKept("quirnel-1.qnb"), "FEHLGESCHLAGEN_AELTERE_QNB_UMBENANNT",
                 ec::kFailedInPlace, kFailedOlderKeptBefore, kFailedOlderKeptAfter});
  return all;
}

StatusKey KeyOfStatus(const std::string& status) {
  // The list is a temporary that lives until the loop ends; the key is copied into the result, so
  // nothing returned points into it. The first match wins, so a new text whose beginning and end
  // also fit another entry's statuses must not stand before that entry.
  for (const NamedText& listed : AllStatusTexts()) {
    // Without a key there is nothing to report: this passes over ProgressText, which also has no
    // before.
    if (listed.key.empty()) continue;
    // Both conditions are needed, since a text that ends with its figure would have an empty after
    // as well. Each entry with a key must fill before: if it were left empty along with after, the
    // entry would count as framed and fit any status that is not empty.
    const bool fixed = listed.after.empty() && listed.before == listed.text;
    // A framed text must be longer than its two ends together, so that something stands between
    // them and the ends cannot overlap in a short status. With 30 bytes before and 10 after, a
    // status needs at least 41. ConvertedOlderKept("quirnel-12.qnb") equals neither listed form,
    // yet is found by its ends and gives KONVERTIERT_AELTERE_BEHALTEN and 0.
    const bool matches = fixed ? status == listed.text
                               : status.size() > listed.before.size() + listed.after.size() &&
                                     status.starts_with(listed.before) &&
                                     status.ends_with(listed.after);
    if (matches) return {listed.key, listed.exit_code};
  }
  // An unlisted text counts as a failure, so a batch never takes it for a converted folder.
  return {"UNBEKANNT", exit_code::kFailedInPlace};
}

}  // namespace qnl::status
