#include "conversion.h"

#include <cstdint>

#include "conversion_stream.h"
#include "data_file_check.h"
#include "status_texts.h"

namespace qnl {
namespace {

std::string Join(const std::string& directory, const char* name) {
  if (directory.empty()) return name;
  char last = directory.back();
  return directory + (last == '/' || last == '\\' ? "" : "/") + name;
}

}  // namespace

Outcome DataFileConversion::Run(const std::string& directory, ConversionHost& host) {
  Paths paths{directory, Join(directory, kDataFileName), Join(directory, kBackupFileName)};
  Outcome outcome;
  try {
    outcome = Prepare(paths, host);
  } catch (...) {  // only before anything was changed: the conversion catches its own
    host.SetStatus(std::string("Nichts geändert: ") + status::kReasonUnexpected + ".");
    outcome = Outcome::kNothingChanged;
  }
  host.DisableConvert();
  return outcome;
}

// Decides from what lies in the directory whether the run may go on, and renames
// the data file to the backup name when it may. Touches no file on refusal.
Outcome DataFileConversion::Prepare(const Paths& paths, ConversionHost& host) {
  auto unchanged = [&host](const char* text) {
    host.SetStatus(text);
    return Outcome::kNothingChanged;
  };
  if (!fs_.IsFile(paths.data)) {
    if (fs_.NameTaken(paths.data)) return unchanged(status::kDataNotAFile);
    return unchanged(fs_.IsFile(paths.backup) ? status::kOnlyBackup : status::kNoDataFile);
  }
  const bool has_backup = fs_.IsFile(paths.backup);
  if (!has_backup && fs_.NameTaken(paths.backup)) return unchanged(status::kBackupNotAFile);
  // Erasing the older backup would take the data with it when one name is a link
  // to the other.
  if (has_backup && fs_.SameFile(paths.data, paths.backup)) return unchanged(status::kSameFile);

  DataFileKind kind;
  {
    RecordFile data(fs_);
    data.Bind(paths.data);
    data.OpenForReading(Satz3_00::kSize);
    if (!data.IsOpen()) return unchanged(status::kDataLocked);
    kind = CheckDataFile(data, read_block_);

    // A data file that is the start of the backup's conversion was left by a run
    // that was interrupted: convert again from the backup, which stays as it is.
    RecordFile backup(fs_);
    backup.Bind(paths.backup);
    if (has_backup && CheckDataFile(backup, read_block_) == DataFileKind::kOldRecords) {
      switch (MatchConversionOf(backup, data, read_block_)) {
        case PrefixMatch::kComplete:
          return unchanged(status::kAlreadyConverted);
        case PrefixMatch::kPrefix:
          data.Close();
          backup.Close();
          return ConvertBackup(paths, host);
        case PrefixMatch::kDiffers:
          break;
      }
    }
  }
  switch (kind) {
    case DataFileKind::kOldRecords:
      break;
    case DataFileKind::kVersion8:
      return unchanged(status::kVersion8);
    case DataFileKind::kNotOldRecords:
      return unchanged(has_backup ? status::kUnknownWithBackup : status::kNotOldRecords);
    case DataFileKind::kUnreadable:
      return unchanged(status::kDataUnreadable);
  }

  if (has_backup) {
    old_file_.Bind(paths.backup);
    if (!old_file_.Erase()) return unchanged(status::kBackupNotErasable);
  }
  old_file_.Bind(paths.data);
  if (!old_file_.RenameTo(paths.backup)) {
    if (!has_backup) return unchanged(status::kNotRenamable);
    // An erased file can stay until its last handle closes (Windows, and Wine
    // for an immutable file); then the older backup is still there.
    if (fs_.NameTaken(paths.backup)) return unchanged(status::kBackupNotErasable);
    // Otherwise it is gone, and "nothing changed" would not be true.
    if (!fs_.IsFile(paths.data)) {
      host.SetStatus(status::kDataVanished);
      return Outcome::kFailedNotRestored;
    }
    host.SetStatus(status::FailedRestored(status::kReasonRename));
    return Outcome::kFailedRestored;
  }
  fs_.SyncDirectory(paths.directory);
  return ConvertBackup(paths, host);
}

// Writes a new data file from the backup. The new file reaches stable storage
// before the run says it is converted; any failure puts the original back.
Outcome DataFileConversion::ConvertBackup(const Paths& paths, ConversionHost& host) {
  try {
    new_file_.Bind(paths.data);
    new_file_.CreateEmpty(Satz8_00::kSize);
    old_file_.Bind(paths.backup);
    old_file_.OpenForReading(Satz3_00::kSize);
    if (!new_file_.IsOpen()) return Restore(paths, host, status::kReasonWrite);
    if (!old_file_.IsOpen()) return Restore(paths, host, status::kReasonRead);

    // The new file grows only here, so its end is where the last write stopped.
    const auto total = static_cast<std::uint64_t>(old_file_.SizeInRecords());
    std::uint64_t done = 0;
    bool complete = StreamConversion(old_file_, read_block_, converter_, host,
                                     [&](const unsigned char* records, std::size_t count) {
                                       new_file_.WriteRecords(records, count);
                                       done += count;
                                       host.ShowProgress(done, total);
                                       return !new_file_.Failed();
                                     });
    if (!complete)
      return Restore(paths, host, new_file_.Failed() ? status::kReasonWrite : status::kReasonRead);
    new_file_.Sync();
    new_file_.Close();
    old_file_.Close();
    // The new name has to be on stable storage too before the run says converted.
    if (new_file_.Failed() || !fs_.SyncDirectory(paths.directory))
      return Restore(paths, host, status::kReasonWrite);
  } catch (...) {
    return Restore(paths, host, status::kReasonUnexpected);
  }
  host.SetStatus(status::kConverted);
  return Outcome::kConverted;
}

// Removes the new data file and gives the backup its old name again.
Outcome DataFileConversion::Restore(const Paths& paths, ConversionHost& host, const char* reason) {
  new_file_.Close();
  old_file_.Close();
  new_file_.Bind(paths.data);
  new_file_.Erase();
  old_file_.Bind(paths.backup);
  bool restored = !fs_.NameTaken(paths.data) && old_file_.RenameTo(paths.data);
  fs_.SyncDirectory(paths.directory);
  if (!restored) {
    host.SetStatus(status::kFailedNotRestored);
    return Outcome::kFailedNotRestored;
  }
  host.SetStatus(status::FailedRestored(reason));
  return Outcome::kFailedRestored;
}

}  // namespace qnl
