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

// A second run would take the first one's growing output for an interrupted run.
bool HeldByAnotherRun(const LockedDirectory& locked) {
  return KindOf(locked.error) == FileErrorKind::kInUse;
}

const char* WriteReason(const FileError& error) {
  return KindOf(error) == FileErrorKind::kDiskFull ? status::kReasonDiskFull : status::kReasonWrite;
}

}  // namespace

DataFileConversion::Paths DataFileConversion::PathsIn(const std::string& directory) {
  return {directory, JoinPath(directory, kDataFileName), JoinPath(directory, kBackupFileName)};
}

Outcome DataFileConversion::Run(const std::string& directory, ConversionHost& host) {
  const Paths paths = PathsIn(directory);
  Outcome outcome = Outcome::kNothingChanged;
  last_error_ = {};
  // One run at a time in a directory, a window's and the command line's alike.
  // A lock that fails for any other reason (a file system without locks)
  // leaves the run as unguarded as it was without.
  LockedDirectory locked = fs_.LockDirectory(directory);
  if (HeldByAnotherRun(locked)) {
    NoteError(locked.error);
    host.SetStatus(status::kAnotherRun);
  } else {
    try {
      outcome = Prepare(paths, host);
    } catch (...) {  // only before anything was changed: the conversion catches its own
      old_file_.Close();
      host.SetStatus(status::kUnexpectedBeforeChange);
    }
  }
  // Asked only after a run that did not convert: a converted one has left the
  // new file, and a clean run makes no call more than it needs.
  ended_without_data_file_ =
      outcome != Outcome::kConverted && !HeldByAnotherRun(locked) && !fs_.FileExists(paths.data);
  host.DisableConvert();
  return outcome;
}

bool DataFileConversion::FindsInterruptedRun(const std::string& directory) {
  return Check(directory).finishes_interrupted_run;
}

DataFileConversion::Forecast DataFileConversion::Check(const std::string& directory) {
  const Paths paths = PathsIn(directory);
  Forecast forecast;
  LockedDirectory locked = fs_.LockDirectory(directory);
  if (HeldByAnotherRun(locked)) {
    forecast.status = status::kAnotherRun;
  } else {
    try {
      const Decision decision = Decide(paths, true);
      if (decision.action == Decision::kRefuse) {
        forecast.status = decision.status;
      } else {
        forecast.outcome = Outcome::kConverted;
        forecast.finishes_interrupted_run = decision.action == Decision::kResume;
        forecast.records =
            forecast.finishes_interrupted_run ? old_file_.SizeInRecords() : decision.records;
        forecast.new_size = static_cast<std::uint64_t>(forecast.records) * Satz8_00::kSize;
      }
    } catch (...) {
      forecast.status = status::kUnexpectedBeforeChange;
    }
    old_file_.Close();
  }
  forecast.has_backup = fs_.FileExists(paths.backup);
  std::uint64_t free_bytes = 0;
  if (!fs_.FreeSpace(directory, free_bytes)) forecast.free_bytes = free_bytes;
  return forecast;
}

// Reads what lies in the directory and decides what the run does, touching no
// file. For a resume it leaves the backup open in old_file_ at record 0.
DataFileConversion::Decision DataFileConversion::Decide(const Paths& paths, bool for_check) {
  auto refuse = [&](std::string text) {
    old_file_.Close();
    return Decision{Decision::kRefuse, std::move(text), false};
  };
  auto resume = [] { return Decision{Decision::kResume, "", true}; };
  // The installation folder's copy is stale: the user's records stay behind.
  const std::string virtual_store = fs_.VirtualStoreOf(paths.directory);
  if (!virtual_store.empty() && fs_.FileExists(JoinPath(virtual_store, kDataFileName)))
    return refuse(status::kInVirtualStore);
  if (fs_.NameAmbiguous(paths.data)) return refuse(status::kDataNameTwice);
  if (fs_.NameAmbiguous(paths.backup)) return refuse(status::kBackupNameTwice);
  const bool has_backup = fs_.FileExists(paths.backup);
  if (!fs_.FileExists(paths.data)) {
    if (fs_.NameTaken(paths.data)) return refuse(status::kDataNotAFile);
    if (!has_backup) return refuse(status::kNoDataFile);
    // A run stopped right after its rename left the original in the backup:
    // finish it from there, reading the backup only.
    old_file_.Open(fs_.OpenForReading(paths.backup), Satz3_00::kSize);
    if (CheckDataFile(old_file_, read_block_) != DataFileKind::kOldRecords)
      return refuse(status::kOnlyBackup);
    if (auto refusal = SpaceRefusal(paths, old_file_.SizeInRecords(), 0)) return refuse(*refusal);
    old_file_.Rewind();
    return resume();
  }
  if (!has_backup && fs_.NameTaken(paths.backup)) return refuse(status::kBackupNotAFile);
  // Erasing the older backup would take the data with it when one name is a link
  // to the other.
  if (has_backup && fs_.SameFile(paths.data, paths.backup)) return refuse(status::kSameFile);

  RecordFile data;
  data.Open(for_check ? fs_.OpenForReading(paths.data) : fs_.OpenForUpdate(paths.data),
            Satz3_00::kSize);
  if (!data.IsOpen()) {
    NoteError(data.Error());
    return refuse(OpenRefusal(data.Error()));
  }
  const DataFileKind kind = CheckDataFile(data, read_block_);

  // A data file that is what a run leaves when interrupted was left by one:
  // convert again from the backup, which stays as it is.
  bool old_backup = false;
  if (has_backup) {
    old_file_.Open(fs_.OpenForReading(paths.backup), Satz3_00::kSize);
    old_backup = CheckDataFile(old_file_, read_block_) == DataFileKind::kOldRecords;
    if (old_backup) {
      switch (MatchConversionOf(old_file_, data, read_block_)) {
        case PrefixMatch::kComplete:
          return refuse(status::kAlreadyConverted);
        case PrefixMatch::kInterrupted:
          // The partial file goes before the new one is written.
          if (auto refusal = SpaceRefusal(paths, old_file_.SizeInRecords(), data.SizeInBytes()))
            return refuse(*refusal);
          old_file_.Rewind();
          return resume();
        case PrefixMatch::kDiffers:
          break;
      }
    }
    old_file_.Close();
  }
  switch (kind) {
    case DataFileKind::kOldRecords:
      break;
    case DataFileKind::kVersion8:
      return refuse(old_backup ? status::kVersion8WithBackup : status::kVersion8);
    case DataFileKind::kNotOldRecords:
      return refuse(old_backup ? status::kUnknownWithBackup : status::kNotOldRecords);
    case DataFileKind::kUnreadable:
      return refuse(status::kDataUnreadable);
  }
  // Erasing through a link could remove a file elsewhere.
  if (has_backup && fs_.IsLink(paths.backup)) return refuse(status::kBackupIsLink);
  if (auto refusal = SpaceRefusal(paths, data.SizeInRecords(), 0)) return refuse(*refusal);
  return {Decision::kConvert, "", has_backup, data.SizeInRecords()};
}

// Renames the data file to the backup name when the directory allows a run, and
// converts. Touches no file on refusal.
Outcome DataFileConversion::Prepare(const Paths& paths, ConversionHost& host) {
  auto unchanged = [&](const std::string& text) {
    old_file_.Close();
    host.SetStatus(text);
    return Outcome::kNothingChanged;
  };
  const Decision decision = Decide(paths);
  if (decision.action == Decision::kRefuse) return unchanged(decision.status);
  if (decision.action == Decision::kResume) {
    // The new file is only ever created where no file is: the interrupted
    // run's own partial file goes first, deliberately.
    if (fs_.NameTaken(paths.data)) fs_.Erase(paths.data);
    return ConvertBackup(paths, host, Start::kResumed);
  }
  const bool has_backup = decision.has_backup;
  if (FileError erased = has_backup ? fs_.Erase(paths.backup) : FileError{}) {
    NoteError(erased);
    return unchanged(KindOf(erased) == FileErrorKind::kInUse ? status::kBackupInUse
                                                             : status::kBackupNotErasable);
  }
  const Start start = has_backup ? Start::kOlderBackupErased : Start::kRenamed;
  if (FileError renamed = fs_.RenameTo(paths.data, paths.backup)) {
    NoteError(renamed);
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
    host.SetStatus(status::FailedRestored(status::kReasonRename, true));
    return Outcome::kFailedRestored;
  }
  fs_.SyncDirectory(paths.directory);
  old_file_.Open(fs_.OpenForReading(paths.backup), Satz3_00::kSize);
  return ConvertBackup(paths, host, start);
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
Outcome DataFileConversion::ConvertBackup(const Paths& paths, ConversionHost& host, Start start) {
  auto failed = [&](const char* reason, const FileError& error = {}) {
    NoteError(error);
    NoteError(new_file_.Error());
    NoteError(old_file_.Error());
    return Restore(paths, host, start, reason);
  };
  try {
    created_ = false;
    new_file_.Open(fs_.CreateNew(paths.data), Satz8_00::kSize);
    created_ = new_file_.IsOpen();
    if (!new_file_.IsOpen()) return failed(WriteReason(new_file_.Error()));
    if (!old_file_.IsOpen()) return failed(status::kReasonRead);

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
      return failed(new_file_.Failed() ? WriteReason(new_file_.Error()) : status::kReasonRead);
    new_file_.Sync();
    new_file_.Close();
    old_file_.Close();
    if (new_file_.Failed()) return failed(WriteReason(new_file_.Error()));
    // The new name has to be on stable storage too before the run says converted.
    if (FileError synced = fs_.SyncDirectory(paths.directory))
      return failed(WriteReason(synced), synced);
  } catch (...) {
    return failed(status::kReasonUnexpected);
  }
  host.SetStatus(status::kConverted);
  return Outcome::kConverted;
}

// Removes the new data file. A run that renamed gives the backup its old name
// again; a resumed one leaves the backup as it was, ready for the next run.
Outcome DataFileConversion::Restore(const Paths& paths, ConversionHost& host, Start start,
                                    const char* reason) {
  new_file_.Close();
  old_file_.Close();
  // Only the file this run created: whatever else answers to the data name
  // (under Wine, a QUIRNEL.QNL) is not ours to erase.
  if (created_) fs_.Erase(paths.data);
  if (start == Start::kResumed) {
    fs_.SyncDirectory(paths.directory);
    if (!fs_.FileExists(paths.backup)) {
      host.SetStatus(status::kOriginalGone);
      return Outcome::kFailedNotRestored;
    }
    host.SetStatus(status::FailedResumed(reason));
    return Outcome::kFailedRestored;
  }
  bool restored = !fs_.NameTaken(paths.data) && !fs_.RenameTo(paths.backup, paths.data);
  fs_.SyncDirectory(paths.directory);
  if (!restored) {
    host.SetStatus(fs_.FileExists(paths.backup) ? status::kFailedNotRestored
                                                : status::kOriginalGone);
    return Outcome::kFailedNotRestored;
  }
  host.SetStatus(status::FailedRestored(reason, start == Start::kOlderBackupErased));
  return Outcome::kFailedRestored;
}

}  // namespace qnl
