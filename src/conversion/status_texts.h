// The texts a conversion run leaves in the status line (UTF-8). Each fits the
// status line at full size: the cause first, then the next step where there is
// room. Every text, in its longest form, is also listed in all_status_texts.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qnl::status {

inline constexpr char kConverted[] = "Datei wurde konvertiert";
// Converted; the older quirnel.qnb held other bytes than the data file and
// now lies under a free name beside it.
inline constexpr char kConvertedOlderKeptBefore[] = "Konvertiert. Ältere .qnb heißt jetzt ";
inline constexpr char kConvertedOlderKeptAfter[] = ".";
inline std::string ConvertedOlderKept(const std::string& kept_as) {
  return kConvertedOlderKeptBefore + kept_as + kConvertedOlderKeptAfter;
}

// Nothing was changed; each text says why.
inline constexpr char kNoDataFile[] = "Nichts geändert: quirnel.qnl ist nicht in diesem Ordner.";
inline constexpr char kAnotherRun[] = "Nichts geändert: Es läuft schon eine Konvertierung.";
// A forecast (qnlconv --pruefen) held the lock for longer than a run waits.
inline constexpr char kAnotherCheck[] = "Nichts geändert: Es läuft gerade eine Prüfung.";
// A folder, a link or a file with a second name under the run's lock file.
inline constexpr char kLockNotAFile[] = "Nichts geändert: quirnel.lck ist keine normale Datei.";
// No data file, and a backup that is not an old data file.
inline constexpr char kOnlyBackup[] = "Nichts geändert: quirnel.qnl fehlt, nur quirnel.qnb ist da.";
// A folder or a symbolic link of that name.
inline constexpr char kDataNotAFile[] = "Nichts geändert: quirnel.qnl ist keine normale Datei.";
inline constexpr char kDataLocked[] = "Nichts geändert: quirnel.qnl lässt sich nicht öffnen.";
// The open of the data file failed and the system said why.
inline constexpr char kDataReadOnly[] = "Nichts geändert: quirnel.qnl ist schreibgeschützt.";
// Held open after the retries: mostly the old program, on this or another
// workstation of the office.
inline constexpr char kDataInUse[] = "Nichts geändert: quirnel.qnl offen, an allen PCs beenden.";
inline constexpr char kDataUnreadable[] = "Nichts geändert: quirnel.qnl ist nicht lesbar.";
inline constexpr char kBackupNotAFile[] = "Nichts geändert: quirnel.qnb ist keine normale Datei.";
inline constexpr char kSameFile[] = "Nichts geändert: .qnl und .qnb sind dieselbe Datei.";
// Version 8 beside an old backup: what a finished run leaves.
inline constexpr char kAlreadyConverted[] =
    "Nicht nötig: Bereits konvertiert, Original in quirnel.qnb.";
inline constexpr char kVersion8[] = "Nicht nötig: quirnel.qnl ist schon im Format der Version 8.";
inline constexpr char kVersion8BackupUnreadable[] =
    "Nicht nötig: Schon Version 8, quirnel.qnb nicht lesbar.";
// Most records keep the version-8 layout, some do not, or the end is torn off.
inline constexpr char kVersion8Damaged[] =
    "Nichts geändert: quirnel.qnl ist Version 8, beschädigt.";
// Nothing but zero bytes, in whole records of the new size: blank records of
// either version, no data a refusal could withhold.
inline constexpr char kOnlyEmptyRecords[] =
    "Nichts geändert: quirnel.qnl hat nur leere Datensätze.";
// No data file, and a backup that will not open or read.
inline constexpr char kBackupUnreadable[] =
    "Nichts geändert: quirnel.qnl fehlt, .qnb nicht lesbar.";
// The conversion was taken back (quirnel.zurueck lies there): the folder
// stays so until the office removes the marker. "Konvertierung wurde
// zurückgenommen" would not fit the status line at full size.
inline constexpr char kTakenBack[] = "Nichts geändert: Zurückgenommen (quirnel.zurueck).";
// A folder, a link or a file with a second name under the marker's name.
inline constexpr char kMarkerNotAFile[] =
    "Nichts geändert: quirnel.zurueck ist keine normale Datei.";
// Something other than a stale new file of an interrupted run is in its way.
inline constexpr char kNewFileNotAFile[] = "Nichts geändert: quirnel.neu ist keine normale Datei.";
// quirnel-1.qnb to quirnel-999.qnb are all taken.
inline constexpr char kNoNameForOlderBackup[] =
    "Nichts geändert: Kein freier Name für ältere .qnb.";
inline constexpr char kBackupNotMovable[] =
    "Nichts geändert: Ältere .qnb lässt sich nicht umbenennen.";
// Both layouts explain the file's bytes alike: nothing tells which it is.
inline constexpr char kFormatUnsure[] =
    "Nichts geändert: quirnel.qnl, Format nicht sicher erkannt.";
inline constexpr char kNotOldRecords[] = "Nichts geändert: quirnel.qnl stammt nicht aus 3.xx/4.xx.";
inline constexpr char kUnknownWithBackup[] =
    "Nichts geändert: quirnel.qnl hat ein unbekanntes Format.";
// Erasing the older backup could remove a file elsewhere (a symbolic link), or
// leave its name taken until another program lets go of it.
inline constexpr char kBackupIsLink[] = "Nichts geändert: quirnel.qnb ist ein Verweis.";
// Renaming the data file through a link could move the file it leads to.
inline constexpr char kDataIsLink[] = "Nichts geändert: quirnel.qnl ist ein Verweis.";
inline constexpr char kBackupInUse[] = "Nichts geändert: Ältere quirnel.qnb ist noch geöffnet.";
// Another file answers to the name when case is ignored (QUIRNEL.QNL beside
// quirnel.qnl): it could be overwritten, or keep the original from going back.
inline constexpr char kDataNameTwice[] = "Nichts geändert: quirnel.qnl gibt es zweimal im Ordner.";
inline constexpr char kBackupNameTwice[] =
    "Nichts geändert: quirnel.qnb gibt es zweimal im Ordner.";
inline constexpr char kBackupNotErasable[] =
    "Nichts geändert: Ältere .qnb lässt sich nicht löschen.";
// The working directory lies in a Program Files folder and Windows kept the
// user's current data file in the matching VirtualStore folder.
inline constexpr char kInVirtualStore[] = "Nichts geändert: Neuere quirnel.qnl im VirtualStore.";
// The rename was refused for lack of rights (Program Files without elevation).
inline constexpr char kNoWriteRights[] = "Nichts geändert: Keine Schreibrechte im Ordner.";
// A check failed in a way nobody foresaw, before anything was touched.
inline constexpr char kUnexpectedBeforeChange[] =
    "Nichts geändert: Interner Fehler. Bitte erneut versuchen.";
inline constexpr char kNotRenamable[] = "Nichts geändert: quirnel.qnl lässt sich nicht umbenennen.";
// The user stopped the run (Ctrl+C) while the new file was written; it is
// gone again.
inline constexpr char kCancelled[] = "Abgebrochen: nichts geändert.";
// The same after the run had erased what an interrupted run left.
inline constexpr char kCancelledLeftoverErased[] = "Abgebrochen: nur alte quirnel.neu gelöscht.";

// 1234567 as "1.234.567", as German texts write figures.
inline std::string GroupedDigits(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return grouped;
}

// The new file would not fit beside the backup: what is missing, in MB of 2^20
// bytes rounded up (never "0 MB").
inline constexpr char kNotEnoughSpaceBefore[] = "Nichts geändert: Es fehlen ";
inline constexpr char kNotEnoughSpaceAfter[] = " MB Speicherplatz.";
inline std::string NotEnoughSpace(std::uint64_t needed_bytes, std::uint64_t free_bytes) {
  constexpr std::uint64_t kMB = std::uint64_t{1} << 20;
  const std::uint64_t missing = needed_bytes > free_bytes ? needed_bytes - free_bytes : 1;
  return kNotEnoughSpaceBefore + GroupedDigits((missing + kMB - 1) / kMB) + kNotEnoughSpaceAfter;
}

// The run failed after the rename and put the original back; the reason goes
// between the two parts.
inline constexpr char kFailedRestoredBefore[] = "Fehlgeschlagen (";
inline constexpr char kFailedRestoredAfter[] = "). Daten unverändert.";
inline constexpr char kReasonWrite[] = "Schreibfehler";
inline constexpr char kReasonDiskFull[] = "Datenträger voll";
inline constexpr char kReasonRead[] = "Lesefehler";
inline constexpr char kReasonUnexpected[] = "interner Fehler";
// The rename failed after the older backup had been erased.
inline constexpr char kReasonRename[] = "Umbenennen";

// The same, when the run had erased an older backup before; quirnel.qnl is
// back as it was.
inline constexpr char kFailedOlderErasedBefore[] = "Fehlgeschlagen (";
inline constexpr char kFailedOlderErasedAfter[] = "). Ältere .qnb gelöscht.";

inline std::string FailedRestored(const char* reason, bool older_backup_erased = false) {
  if (older_backup_erased)
    return std::string(kFailedOlderErasedBefore) + reason + kFailedOlderErasedAfter;
  return std::string(kFailedRestoredBefore) + reason + kFailedRestoredAfter;
}
// The run failed after it had renamed the older backup, and could not give it
// its name back; the data file is unchanged.
inline constexpr char kFailedOlderKeptBefore[] = "Fehlgeschlagen. Ältere .qnb heißt jetzt ";
inline constexpr char kFailedOlderKeptAfter[] = ".";
inline std::string FailedOlderKept(const std::string& kept_as) {
  return kFailedOlderKeptBefore + kept_as + kFailedOlderKeptAfter;
}
// A run that finished an interrupted one failed; the backup is as it was.
inline constexpr char kFailedResumedAfter[] = "). Original in quirnel.qnb.";
inline std::string FailedResumed(const char* reason) {
  return std::string(kFailedRestoredBefore) + reason + kFailedResumedAfter;
}
// Another program removed the data file during the run, after the older backup
// had been erased: the data are only in the user's own backup.
inline constexpr char kDataVanished[] = "Abgebrochen! Daten fehlen: aus Datensicherung holen.";
// The run failed and could not put the original back; the backup is there.
inline constexpr char kFailedNotRestored[] =
    "Fehlgeschlagen! Ihre Originaldaten liegen in quirnel.qnb.";
// The run failed, and another program took the backup away meanwhile.
inline constexpr char kOriginalGone[] = "Fehlgeschlagen! Daten fehlen: aus Datensicherung holen.";

// qnlconv --vergleichen: quirnel.qnl beside the conversion of quirnel.qnb,
// record by record; only the command line shows these texts.
inline constexpr char kCompareSameBefore[] = "Vergleich: ";
inline constexpr char kCompareSameAfter[] = " Datensätzen gleich.";
inline std::string CompareSame(std::uint64_t records) {
  return kCompareSameBefore + GroupedDigits(records) + " von " + GroupedDigits(records) +
         kCompareSameAfter;
}
inline constexpr char kCompareChangedBefore[] = "Vergleich: seit der Konvertierung geändert: ";
inline constexpr char kCompareChangedAfter[] = " fehlen.";
// "1 Datensatz", "12 Datensätze".
inline std::string RecordCount(std::uint64_t records) {
  return GroupedDigits(records) + (records == 1 ? " Datensatz" : " Datensätze");
}
// first counts from 1.
inline std::string CompareChanged(std::uint64_t different, std::uint64_t first, std::uint64_t added,
                                  std::uint64_t missing) {
  std::string text = kCompareChangedBefore + RecordCount(different) + " anders";
  if (different > 0) text += " (erster: Nr. " + GroupedDigits(first) + ")";
  return text + ", " + GroupedDigits(added) + " neu, " + GroupedDigits(missing) +
         kCompareChangedAfter;
}
inline constexpr char kCompareNoData[] = "Vergleich nicht möglich: quirnel.qnl fehlt.";
inline constexpr char kCompareNoBackup[] = "Vergleich nicht möglich: quirnel.qnb fehlt.";
inline constexpr char kCompareDataNotAFile[] =
    "Vergleich nicht möglich: quirnel.qnl ist keine normale Datei.";
inline constexpr char kCompareBackupNotAFile[] =
    "Vergleich nicht möglich: quirnel.qnb ist keine normale Datei.";
inline constexpr char kCompareDataUnreadable[] =
    "Vergleich nicht möglich: quirnel.qnl ist nicht lesbar.";
inline constexpr char kCompareBackupUnreadable[] =
    "Vergleich nicht möglich: quirnel.qnb ist nicht lesbar.";
inline constexpr char kCompareNotVersion8[] =
    "Vergleich nicht möglich: quirnel.qnl ist nicht im Format der Version 8.";
inline constexpr char kCompareBackupNotOld[] =
    "Vergleich nicht möglich: quirnel.qnb stammt nicht aus 3.xx/4.xx.";

// qnlconv --zuruecknehmen: quirnel.qnl of version 8 goes under a dated name,
// quirnel.qnb takes its name back; only the command line shows these texts.
inline constexpr char kTakenBackBefore[] = "Zurückgenommen. Version 8 liegt als ";
inline constexpr char kTakenBackAfter[] = " daneben.";
inline std::string TakenBack(const std::string& version8_name) {
  return kTakenBackBefore + version8_name + kTakenBackAfter;
}
inline constexpr char kChangedSinceBefore[] = "Nichts geändert: seit der Konvertierung ";
inline constexpr char kChangedSinceAfter[] =
    " Mit --trotz-aenderungen zurücknehmen; die Daten der Version 8 bleiben als eigene Datei.";
inline std::string ChangedSince(std::uint64_t different, std::uint64_t added,
                                std::uint64_t missing) {
  std::string text =
      kChangedSinceBefore + RecordCount(different) + " geändert, " + GroupedDigits(added) + " neu";
  if (missing > 0) text += ", " + GroupedDigits(missing) + " fehlen";
  return text + "." + kChangedSinceAfter;
}
inline constexpr char kAlreadyTakenBack[] =
    "Nicht nötig: Bereits zurückgenommen (quirnel.zurueck).";
inline constexpr char kTakeBackNoBackup[] =
    "Nichts geändert: quirnel.qnb fehlt, nichts zurückzunehmen.";
inline constexpr char kTakeBackNotVersion8[] = "Nichts geändert: quirnel.qnl ist nicht Version 8.";
inline constexpr char kTakeBackBackupNotOld[] =
    "Nichts geändert: quirnel.qnb stammt nicht aus 3.xx/4.xx.";
inline constexpr char kTakeBackBackupUnreadable[] =
    "Nichts geändert: quirnel.qnb ist nicht lesbar.";
// A name of the way back that is not the program's to open or to move: a
// link, a folder or a file with a second name.
inline constexpr char kVersion8NameTaken[] =
    "Nichts geändert: Name quirnel-v8-….qnl ist schon vergeben.";
// The marker names a state the files beside it are not in.
inline constexpr char kMarkerMismatch[] =
    "Nichts geändert: quirnel.zurueck passt nicht zum Ordner.";
inline constexpr char kMarkerNotWritable[] =
    "Nichts geändert: quirnel.zurueck lässt sich nicht schreiben.";
// A take-back stopped halfway: quirnel.qnl is missing, the marker tells the
// next --zuruecknehmen how to finish.
inline constexpr char kTakeBackHalfway[] =
    "Fehlgeschlagen! Zurücknehmen halb: erneut qnlconv --zuruecknehmen.";
// The marker is written, nothing renamed, and it could not be erased again.
inline constexpr char kTakeBackBegun[] =
    "Fehlgeschlagen (Umbenennen). Weiter mit qnlconv --zuruecknehmen.";
// The run finds a take-back stopped halfway: quirnel.qnb is the original it
// gives back, not an interrupted conversion's.
inline constexpr char kHalfTakenBack[] = "Nichts geändert: Zurücknehmen ist nicht fertig.";

}  // namespace qnl::status
