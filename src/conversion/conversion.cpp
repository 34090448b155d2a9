#include "conversion.h"

#include <cstdint>
#include <optional>

#include "conversion_stream.h"
#include "data_file_check.h"
#include "path_join.h"
#include "status_texts.h"

namespace qnl {
namespace {

// Why the data file would not open, as far as the system said.
const char* OpenRefusal(const FileError& error) {
  switch (KindOf(error)) {
    case FileErrorKind::kNotFound:
      return status::kNoDataFile;
    case FileErrorKind::kAccessDenied:
      return status::kDataReadOnly;
    case FileErrorKind::kInUse:
      return status::kDataInUse;
    default:
      return status::kDataLocked;
  }
}

const char* WriteReason(const FileError& error) {
  return KindOf(error) == FileErrorKind::kDiskFull ? status::kReasonDiskFull : status::kReasonWrite;
}

}  // namespace

Outcome DataFileConversion::Run(const std::string& directory, ConversionHost& host) {
  Paths paths{directory, JoinPath(directory, kDataFileName), JoinPath(directory, kBackupFileName)};
  Outcome outcome;
  try {
    outcome = Prepare(paths, host);
  } catch (...) {  // only before anything was changed: the conversion catches its own
    old_file_.Close();
    host.SetStatus(std::string("Nichts geändert: ") + status::kReasonUnexpected + ".");
    outcome = Outcome::kNothingChanged;
  }
  host.DisableConvert();
  return outcome;
}

// Decides from what lies in the directory whether the run may go on, and renames
// the data file to the backup name when it may. Touches no file on refusal.
Outcome DataFileConversion::Prepare(const Paths& paths, ConversionHost& host) {
  auto unchanged = [&](const std::string& text) {
    old_file_.Close();
    host.SetStatus(text);
    return Outcome::kNothingChanged;
  };
  // The installation folder's copy is stale: the user's records stay behind.
  const std::string virtual_store = fs_.VirtualStoreOf(paths.directory);
  if (!virtual_store.empty() && fs_.FileExists(JoinPath(virtual_store, kDataFileName)))
    return unchanged(status::kInVirtualStore);
  if (fs_.NameAmbiguous(paths.data)) return unchanged(status::kDataNameTwice);
  if (fs_.NameAmbiguous(paths.backup)) return unchanged(status::kBackupNameTwice);
  if (!fs_.FileExists(paths.data)) {
    if (fs_.NameTaken(paths.data)) return unchanged(status::kDataNotAFile);
    return unchanged(fs_.FileExists(paths.backup) ? status::kOnlyBackup : status::kNoDataFile);
  }
  const bool has_backup = fs_.FileExists(paths.backup);
  if (!has_backup && fs_.NameTaken(paths.backup)) return unchanged(status::kBackupNotAFile);
  // Erasing the older backup would take the data with it when one name is a link
  // to the other.
  if (has_backup && fs_.SameFile(paths.data, paths.backup)) return unchanged(status::kSameFile);
  if (has_backup && fs_.IsLink(paths.backup)) return unchanged(status::kBackupIsLink);

  DataFileKind kind;
  std::int64_t records = 0;
  {
    RecordFile data;
    data.Open(fs_.OpenForReading(paths.data), Satz3_00::kSize);
    if (!data.IsOpen()) return unchanged(OpenRefusal(data.Error()));
    kind = CheckDataFile(data, read_block_);
    records = data.SizeInRecords();

    // A data file that is the start of the backup's conversion was left by a run
    // that was interrupted: convert again from the backup, which stays as it is
    // and open.
    if (has_backup) {
      old_file_.Open(fs_.OpenForReading(paths.backup), Satz3_00::kSize);
      if (CheckDataFile(old_file_, read_block_) == DataFileKind::kOldRecords) {
        switch (MatchConversionOf(old_file_, data, read_block_)) {
          case PrefixMatch::kComplete:
            return unchanged(status::kAlreadyConverted);
          case PrefixMatch::kPrefix: {
            const std::int64_t partial = data.SizeInBytes();
            data.Close();
            if (auto refusal = SpaceRefusal(paths, old_file_.SizeInRecords(), partial))
              return unchanged(*refusal);
            old_file_.Rewind();
            // The new file is only ever created where no file is: the run's
            // own partial file goes first, deliberately.
            fs_.Erase(paths.data);
            return ConvertBackup(paths, host);
          }
          case PrefixMatch::kDiffers:
            break;
        }
      }
      old_file_.Close();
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

  if (auto refusal = SpaceRefusal(paths, records, 0)) return unchanged(*refusal);
  if (FileError erased = has_backup ? fs_.Erase(paths.backup) : FileError{})
    return unchanged(KindOf(erased) == FileErrorKind::kInUse ? status::kBackupInUse
                                                             : status::kBackupNotErasable);
  if (FileError renamed = fs_.RenameTo(paths.data, paths.backup)) {
    if (!has_backup)
      return unchanged(KindOf(renamed) == FileErrorKind::kAccessDenied ? status::kNoWriteRights
                                                                       : status::kNotRenamable);
    // An erased file can stay until its last handle closes (Windows, and Wine
    // for an immutable file); then the older backup is still there.
    if (fs_.NameTaken(paths.backup)) return unchanged(status::kBackupNotErasable);
    // Otherwise it is gone, and "nothing changed" would not be true.
    if (!fs_.FileExists(paths.data)) {
      host.SetStatus(status::kDataVanished);
      return Outcome::kFailedNotRestored;
    }
    host.SetStatus(status::FailedRestored(status::kReasonRename));
    return Outcome::kFailedRestored;
  }
  fs_.SyncDirectory(paths.directory);
  old_file_.Open(fs_.OpenForReading(paths.backup), Satz3_00::kSize);
  return ConvertBackup(paths, host);
}

// The refusal when the new file for `records` old records cannot fit, with
// `freed` bytes that the run removes before it writes. A volume that does not
// say how much is free gets the run: its writes will tell.
std::optional<std::string> DataFileConversion::SpaceRefusal(const Paths& paths,
                                                            std::int64_t records,
                                                            std::int64_t freed) {
  std::uint64_t free = 0;
  if (fs_.FreeSpace(paths.directory, free)) return std::nullopt;
  free += static_cast<std::uint64_t>(freed);
  const std::uint64_t needed = static_cast<std::uint64_t>(records) * Satz8_00::kSize;
  if (needed <= free) return std::nullopt;
  return status::NotEnoughSpace(needed, free);
}

// Writes a new data file from the backup, which old_file_ holds open at record 0
// or failed to open. The new file reaches stable storage before the run says it
// is converted; any failure puts the original back.
Outcome DataFileConversion::ConvertBackup(const Paths& paths, ConversionHost& host) {
  try {
    created_ = false;
    new_file_.Open(fs_.CreateNew(paths.data), Satz8_00::kSize);
    created_ = new_file_.IsOpen();
    if (!new_file_.IsOpen()) return Restore(paths, host, WriteReason(new_file_.Error()));
    if (!old_file_.IsOpen()) return Restore(paths, host, status::kReasonRead);

    const auto total = static_cast<std::uint64_t>(old_file_.SizeInRecords());
    std::uint64_t done = 0;
    bool complete = StreamConversion(old_file_, read_block_, converter_, host,
                                     [&](const unsigned char* records, std::size_t count) {
                                       new_file_.AppendRecords(records, count);
                                       done += count;
                                       host.ShowProgress(done, total);
                                       return !new_file_.Failed();
                                     });
    if (!complete)
      return Restore(paths, host,
                     new_file_.Failed() ? WriteReason(new_file_.Error()) : status::kReasonRead);
    new_file_.Sync();
    new_file_.Close();
    old_file_.Close();
    if (new_file_.Failed()) return Restore(paths, host, WriteReason(new_file_.Error()));
    // The new name has to be on stable storage too before the run says converted.
    if (FileError synced = fs_.SyncDirectory(paths.directory))
      return Restore(paths, host, WriteReason(synced));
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
  // Only the file this run created: whatever else answers to the data name
  // (under Wine, a QUIRNEL.QNL) is not ours to erase.
  if (created_) fs_.Erase(paths.data);
  bool restored = !fs_.NameTaken(paths.data) && !fs_.RenameTo(paths.backup, paths.data);
  fs_.SyncDirectory(paths.directory);
  if (!restored) {
    host.SetStatus(status::kFailedNotRestored);
    return Outcome::kFailedNotRestored;
  }
  host.SetStatus(status::FailedRestored(reason));
  return Outcome::kFailedRestored;
}

}  // namespace qnl
