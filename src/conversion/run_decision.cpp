#include "run_decision.h"

#include <optional>

#include "data_file_check.h"
#include "path_join.h"
#include "records.h"
#include "status_texts.h"

namespace qnl {
namespace {

// Why the data file would not open, as far as the system said. A refused
// write is the file's own read-only mark only where the file carries it;
// otherwise the rights of the folder (Program Files, a server share) refuse it,
// and unticking "Schreibgeschützt" would not help.
const char* OpenRefusal(FileSystem& fs, const std::string& name, const FileError& error) {
  switch (KindOf(error)) {
    case FileErrorKind::kNotFound:
      return status::kNoDataFile;
    case FileErrorKind::kAccessDenied:
      return fs.IsReadOnly(name) ? status::kDataReadOnly : status::kNoWriteRights;
    case FileErrorKind::kInUse:
      return status::kDataInUse;
    default:
      return status::kDataLocked;
  }
}

// The refusal when the new file for `records` old records cannot fit, with
// `freed` bytes that the run removes before it writes. A volume that does not
// say how much is free gets the run: its writes will tell.
std::optional<std::string> SpaceRefusal(FileSystem& fs, const RunPaths& paths, std::int64_t records,
                                        std::int64_t freed) {
  const FileResult<std::uint64_t> space = fs.FreeSpace(paths.directory);
  if (!space) return std::nullopt;
  const std::uint64_t free = *space + static_cast<std::uint64_t>(freed);
  const std::uint64_t needed = static_cast<std::uint64_t>(records) * Satz8_00::kSize;
  if (needed <= free) return std::nullopt;
  return status::NotEnoughSpace(needed, free);
}

Decision Refuse(std::string text, const FileFailure& error = {}) {
  Decision refusal;
  refusal.status = std::move(text);
  refusal.error = error;
  return refusal;
}

// A quirnel.neu an interrupted run left is erased before the new one is
// written; anything else under the name (a folder, a link, a file with a
// second name) is not ours to erase. Returns the refusal, or sets stale_new_file and the bytes it
// frees.
std::optional<std::string> LookAtNewFileName(FileSystem& fs, const RunPaths& paths,
                                             Decision& decision, std::int64_t& freed) {
  freed = 0;
  if (!fs.NameTaken(paths.new_file)) return std::nullopt;
  if (fs.IsLink(paths.new_file) || !fs.IsPlainFile(paths.new_file)) return status::kNewFileNotAFile;
  decision.stale_new_file = true;
  RecordFile stale;
  stale.Open(fs.OpenForReading(paths.new_file), 1);
  if (stale.IsOpen()) freed = stale.SizeInBytes();
  return std::nullopt;
}

// No data file, a backup: finish the interrupted run from it, reading it only.
Decision DecideWithoutDataFile(FileSystem& fs, const RunPaths& paths, ReadBlock& block) {
  Decision decision;
  decision.source.Open(fs.OpenForReading(paths.backup), Satz3_00::kSize);
  switch (CheckDataFile(decision.source, block, &decision.facts)) {
    case DataFileKind::kOldRecords:
      break;
    case DataFileKind::kUnreadable:
      return Refuse(status::kBackupUnreadable, {decision.source.Error(), kBackupFileName});
    default:
      return Refuse(status::kOnlyBackup);
  }
  std::int64_t freed = 0;
  if (auto refusal = LookAtNewFileName(fs, paths, decision, freed)) return Refuse(*refusal);
  decision.records = decision.source.SizeInRecords();
  if (auto refusal = SpaceRefusal(fs, paths, decision.records, freed)) return Refuse(*refusal);
  decision.source.Rewind();
  decision.action = Decision::kResume;
  return decision;
}

}  // namespace

RunPaths PathsIn(const std::string& directory) {
  return {directory, JoinPath(directory, kDataFileName), JoinPath(directory, kBackupFileName),
          JoinPath(directory, kNewFileName)};
}

std::string FreeBackupName(FileSystem& fs, const std::string& directory) {
  for (int n = 1; n < 1000; ++n) {
    std::string name = JoinPath(directory, "quirnel-" + std::to_string(n) + ".qnb");
    if (!fs.NameTaken(name) && !fs.NameAmbiguous(name)) return name;
  }
  return "";
}

Decision Decide(FileSystem& fs, const RunPaths& paths, ReadBlock& block, Purpose purpose,
                bool overrule_format) {
  // The installation folder's copy is stale: the user's records stay behind.
  const std::string virtual_store = fs.VirtualStoreOf(paths.directory);
  if (!virtual_store.empty() && fs.FileExists(JoinPath(virtual_store, kDataFileName)))
    return Refuse(status::kInVirtualStore);
  if (fs.NameAmbiguous(paths.data)) return Refuse(status::kDataNameTwice);
  if (fs.NameAmbiguous(paths.backup)) return Refuse(status::kBackupNameTwice);
  const bool has_backup = fs.FileExists(paths.backup);
  if (!fs.FileExists(paths.data)) {
    if (fs.NameTaken(paths.data)) return Refuse(status::kDataNotAFile);
    if (!has_backup) return Refuse(status::kNoDataFile);
    return DecideWithoutDataFile(fs, paths, block);
  }
  if (!has_backup && fs.NameTaken(paths.backup)) return Refuse(status::kBackupNotAFile);
  // Erasing the older backup would take the data with it when one name is a link
  // to the other.
  if (has_backup && fs.SameFile(paths.data, paths.backup)) return Refuse(status::kSameFile);

  Decision decision;
  RecordFile& data = decision.source;
  data.Open(
      purpose == Purpose::kLook ? fs.OpenForReading(paths.data) : fs.OpenForUpdate(paths.data),
      Satz3_00::kSize);
  if (!data.IsOpen())
    return Refuse(OpenRefusal(fs, paths.data, data.Error()), {data.Error(), kDataFileName});
  // Names first: a data file that is, field by field, the conversion of the
  // backup is what a finished run leaves (a 0-byte file's too), also one that
  // IT had converted past the format check.
  RecordFile backup;
  DataFileKind backup_kind = DataFileKind::kUnreadable;
  if (has_backup) {
    backup.Open(fs.OpenForReading(paths.backup), Satz3_00::kSize);
    if (IsConversionOf(data, backup, block)) return Refuse(status::kAlreadyConverted);
    backup_kind = CheckDataFile(backup, block);
  }
  const bool old_backup = backup_kind == DataFileKind::kOldRecords;
  DataFileKind kind = CheckDataFile(data, block, &decision.facts);
  // Names again: a data file that begins as the conversion of the backup
  // beside it is that conversion, damaged, whatever its size says; never a
  // copy of the backup, whose sparse first records can read like one.
  if ((kind == DataFileKind::kOldRecords || kind == DataFileKind::kUnsure) && has_backup &&
      BeginsAsConversionOf(data, backup, block) && !SameBytes(data, backup, block))
    kind = DataFileKind::kVersion8Damaged;
  // What IT may overrule: the format alone, never the names.
  const char* format_refusal = nullptr;
  switch (kind) {
    case DataFileKind::kOldRecords:
      break;
    case DataFileKind::kVersion8:
      if (!has_backup)
        format_refusal = status::kVersion8;
      else if (old_backup)
        format_refusal = status::kAlreadyConverted;
      else
        format_refusal = backup_kind == DataFileKind::kUnreadable
                             ? status::kVersion8BackupUnreadable
                             : status::kVersion8;
      break;
    case DataFileKind::kVersion8Damaged:
      format_refusal = status::kVersion8Damaged;
      break;
    case DataFileKind::kUnsure:
      format_refusal = status::kFormatUnsure;
      break;
    case DataFileKind::kOnlyZeros:
      return Refuse(old_backup ? status::kAlreadyConverted : status::kOnlyEmptyRecords);
    case DataFileKind::kNotOldRecords:
      return Refuse(old_backup ? status::kUnknownWithBackup : status::kNotOldRecords);
    case DataFileKind::kUnreadable:
      return Refuse(status::kDataUnreadable, {data.Error(), kDataFileName});
  }
  if (format_refusal && !overrule_format) return Refuse(format_refusal);
  if (format_refusal) decision.overruled = format_refusal;
  // The rename would move what the link leads to (Wine does).
  if (fs.IsLink(paths.data)) return Refuse(status::kDataIsLink);
  if (has_backup) {
    // Erasing through a link could remove a file elsewhere.
    if (fs.IsLink(paths.backup)) return Refuse(status::kBackupIsLink);
    decision.has_older_backup = true;
    // A copy the user made of the data file goes; anything else stays, under a
    // name of its own, since its records may exist nowhere else.
    decision.older_same_bytes = SameBytes(data, backup, block);
    if (!decision.older_same_bytes) {
      decision.older_kept_as = FreeBackupName(fs, paths.directory);
      if (decision.older_kept_as.empty()) return Refuse(status::kNoNameForOlderBackup);
    }
  }
  std::int64_t freed = 0;
  if (auto refusal = LookAtNewFileName(fs, paths, decision, freed)) return Refuse(*refusal);
  decision.records = data.SizeInRecords();
  if (auto refusal = SpaceRefusal(fs, paths, decision.records, freed)) return Refuse(*refusal);
  data.Rewind();
  decision.action = Decision::kConvert;
  return decision;
}

// A second run would take the first one's files for an interrupted run; a link
// or folder under the lock file's name is not the run's to open.
const char* LockRefusal(const LockedDirectory& locked, const std::string& held_by) {
  switch (KindOf(locked.error())) {
    case FileErrorKind::kInUse:
      return held_by.ends_with(" eine Prüfung.") ? status::kAnotherCheck : status::kAnotherRun;
    case FileErrorKind::kNotPlainFile:
      return status::kLockNotAFile;
    default:
      return nullptr;
  }
}

const char* WriteReason(const FileError& error) {
  return KindOf(error) == FileErrorKind::kDiskFull ? status::kReasonDiskFull : status::kReasonWrite;
}

}  // namespace qnl
