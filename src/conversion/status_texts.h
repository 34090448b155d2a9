// The texts a conversion run leaves in the status line (UTF-8).
#pragma once

#include <cstdint>
#include <string>

namespace qnl::status {

inline constexpr char kConverted[] = "Datei wurde konvertiert";
// Converted; the older quirnel.qnb held other bytes than the data file and
// now lies under a free name beside it.
inline constexpr char kConvertedOlderKeptBefore[] = "Datei wurde konvertiert, ältere .qnb jetzt ";
inline constexpr char kConvertedOlderKeptAfter[] = ".";
inline std::string ConvertedOlderKept(const std::string& kept_as) {
  return kConvertedOlderKeptBefore + kept_as + kConvertedOlderKeptAfter;
}

// Nothing was changed; each text says why.
inline constexpr char kNoDataFile[] = "Nichts geändert: quirnel.qnl nicht gefunden.";
inline constexpr char kAnotherRun[] = "Nichts geändert: eine Konvertierung läuft hier bereits.";
// No data file, and a backup that is not an old data file.
inline constexpr char kOnlyBackup[] =
    "Nichts geändert: quirnel.qnl fehlt, Original in quirnel.qnb?";
inline constexpr char kDataNotAFile[] = "Nichts geändert: quirnel.qnl ist keine Datei.";
inline constexpr char kDataLocked[] =
    "Nichts geändert: quirnel.qnl ist schreibgeschützt oder in Gebrauch.";
// The open of the data file failed and the system said why.
inline constexpr char kDataReadOnly[] = "Nichts geändert: quirnel.qnl ist schreibgeschützt.";
// Held open after the retries: mostly the old program, on this or another
// workstation of the office.
inline constexpr char kDataInUse[] =
    "Nichts geändert: quirnel.qnl geöffnet, Programm überall beenden.";
inline constexpr char kDataUnreadable[] = "Nichts geändert: quirnel.qnl ist nicht lesbar.";
inline constexpr char kBackupNotAFile[] = "Nichts geändert: quirnel.qnb ist keine Datei.";
inline constexpr char kSameFile[] =
    "Nichts geändert: quirnel.qnl und quirnel.qnb sind dieselbe Datei.";
// Version 8 beside an old backup: what a finished run leaves.
inline constexpr char kAlreadyConverted[] =
    "Nicht nötig: bereits konvertiert, Original in quirnel.qnb.";
inline constexpr char kVersion8[] = "Nicht nötig: quirnel.qnl ist schon im Format der Version 8.";
inline constexpr char kVersion8BackupUnreadable[] =
    "Nicht nötig: schon Version 8, quirnel.qnb nicht lesbar.";
// Most records keep the version-8 layout, some do not, or the end is torn off.
inline constexpr char kVersion8Damaged[] =
    "Nichts geändert: quirnel.qnl ist Version 8, aber beschädigt.";
// No data file, and a backup that will not open or read.
inline constexpr char kBackupUnreadable[] =
    "Nichts geändert: quirnel.qnl fehlt, quirnel.qnb nicht lesbar.";
// Something other than a stale new file of an interrupted run is in its way.
inline constexpr char kNewFileNotAFile[] = "Nichts geändert: quirnel.neu ist keine normale Datei.";
// quirnel-1.qnb to quirnel-999.qnb are all taken.
inline constexpr char kNoNameForOlderBackup[] =
    "Nichts geändert: kein freier Name quirnel-N.qnb für ältere .qnb.";
inline constexpr char kBackupNotMovable[] =
    "Nichts geändert: Ältere quirnel.qnb lässt sich nicht umbenennen.";
inline constexpr char kNotOldRecords[] =
    "Nichts geändert: quirnel.qnl ist keine Datei von 3.xx/4.xx.";
inline constexpr char kUnknownWithBackup[] =
    "Nichts geändert: quirnel.qnl unbekannt, Original in quirnel.qnb.";
// Erasing the older backup could remove a file elsewhere, or leave its name
// taken until another program lets go of it.
inline constexpr char kBackupIsLink[] =
    "Nichts geändert: alte Sicherung quirnel.qnb ist eine Verknüpfung.";
inline constexpr char kBackupInUse[] =
    "Nichts geändert: alte Sicherung quirnel.qnb ist in Gebrauch.";
// Another file answers to the name when case is ignored (QUIRNEL.QNL beside
// quirnel.qnl): it could be overwritten, or keep the original from going back.
inline constexpr char kDataNameTwice[] =
    "Nichts geändert: quirnel.qnl gibt es zweimal (Groß-/Kleinschreibung).";
inline constexpr char kBackupNameTwice[] =
    "Nichts geändert: quirnel.qnb gibt es zweimal (Groß-/Kleinschreibung).";
inline constexpr char kBackupNotErasable[] =
    "Nichts geändert: alte Sicherung quirnel.qnb nicht löschbar.";
// The working directory lies in a Program Files folder and Windows kept the
// user's current data file in the matching VirtualStore folder.
inline constexpr char kInVirtualStore[] =
    "Nichts geändert: aktuelle Daten in AppData\\Local\\VirtualStore, erst hierher.";
// The rename was refused for lack of rights (Program Files without elevation).
inline constexpr char kNoWriteRights[] =
    "Nichts geändert: keine Schreibrechte im Verzeichnis (als Admin starten).";
// A check failed in a way nobody foresaw, before anything was touched.
inline constexpr char kUnexpectedBeforeChange[] = "Nichts geändert: unerwarteter Fehler.";
inline constexpr char kNotRenamable[] =
    "Nichts geändert: quirnel.qnl nicht in quirnel.qnb umbenennbar.";

// The new file would not fit beside the backup; sizes in MB of 2^20 bytes, the
// need rounded up and the free space down.
inline std::string NotEnoughSpace(std::uint64_t needed_bytes, std::uint64_t free_bytes) {
  constexpr std::uint64_t kMB = std::uint64_t{1} << 20;
  return "Nichts geändert: zu wenig Speicherplatz (" +
         std::to_string((needed_bytes + kMB - 1) / kMB) + " MB nötig, " +
         std::to_string(free_bytes / kMB) + " MB frei).";
}

// The run failed after the rename and put the original back; the reason goes
// between the two parts.
inline constexpr char kFailedRestoredBefore[] = "Konvertierung fehlgeschlagen (";
inline constexpr char kFailedRestoredAfter[] = "), quirnel.qnl ist unverändert.";
inline constexpr char kReasonWrite[] = "Schreibfehler";
inline constexpr char kReasonDiskFull[] = "Datenträger voll";
inline constexpr char kReasonRead[] = "Lesefehler";
inline constexpr char kReasonUnexpected[] = "unerwarteter Fehler";
// The rename failed after the older backup had been erased.
inline constexpr char kReasonRename[] = "Umbenennungsfehler";

// The same, when the run had erased an older backup before.
inline constexpr char kFailedOlderErasedBefore[] = "Fehlgeschlagen (";
inline constexpr char kFailedOlderErasedAfter[] =
    "), quirnel.qnl unverändert, quirnel.qnb gelöscht.";

inline std::string FailedRestored(const char* reason, bool older_backup_erased = false) {
  if (older_backup_erased)
    return std::string(kFailedOlderErasedBefore) + reason + kFailedOlderErasedAfter;
  return std::string(kFailedRestoredBefore) + reason + kFailedRestoredAfter;
}
// The run failed after it had renamed the older backup, and could not give it
// its name back; the data file is unchanged.
inline constexpr char kFailedOlderKeptBefore[] =
    "Fehlgeschlagen, quirnel.qnl unverändert, ältere .qnb in ";
inline constexpr char kFailedOlderKeptAfter[] = ".";
inline std::string FailedOlderKept(const std::string& kept_as) {
  return kFailedOlderKeptBefore + kept_as + kFailedOlderKeptAfter;
}
// A run that finished an interrupted one failed; the backup is as it was.
inline constexpr char kFailedResumedAfter[] = "), Original in quirnel.qnb.";
inline std::string FailedResumed(const char* reason) {
  return std::string(kFailedRestoredBefore) + reason + kFailedResumedAfter;
}
// Another program removed the data file during the run, after the older backup
// had been erased.
inline constexpr char kDataVanished[] =
    "Abgebrochen: quirnel.qnl ist während des Laufs verschwunden, quirnel.qnb gelöscht.";
// The run failed and could not put the original back; the backup is there.
inline constexpr char kFailedNotRestored[] =
    "Konvertierung fehlgeschlagen! Die Originaldaten liegen in quirnel.qnb.";
// The run failed, and another program took the backup away meanwhile.
inline constexpr char kOriginalGone[] =
    "Fehlgeschlagen! Das Original ist weder in quirnel.qnl noch in quirnel.qnb.";

}  // namespace qnl::status
