// The write protocol of a run, in order (docs/reliability.md, "States by
// names", has the table of what each state leads to):
//   1. Lock the directory and decide, reading only (run_decision.h). The file
//      the conversion reads stays open, denying writes, until the run ends:
//      the data file, or the backup to finish an interrupted run.
//   2. Erase the quirnel.neu an interrupted run left.
//   3. Create quirnel.neu, write the conversion into it and sync it; it stays
//      open, denying writes.
//   4. Erase an older quirnel.qnb that holds the data file's bytes, or give it
//      the first free name quirnel-N.qnb.
//   5. Rename quirnel.qnl to quirnel.qnb; sync the directory.
//   6. Rename quirnel.neu to quirnel.qnl; sync the directory.
// Finishing an interrupted run takes steps 1 to 3 and 6. Renames never replace
// a file. A failure undoes the steps taken, the last first; a crash leaves one
// of the states run_decision.h tells apart by their names.
#include "conversion.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "conversion_stream.h"
#include "sha256.h"
#include "path_join.h"
#include "status_texts.h"
#include "system_info.h"

namespace qnl {
namespace {

// Why the lock keeps the run out, or nullptr. A second run would take the
// first one's files for an interrupted run; a link or folder under the lock
// file's name is not the run's to open.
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

// Gives a file back its earlier name, when that is free; true when it did.
bool PutBack(FileSystem& fs, const std::string& from, const std::string& to) {
  if (fs.NameTaken(to)) return false;
  if (FileError e = fs.RenameTo(from, to)) return false;
  return true;
}

// What the exception being handled said, for the log.
std::string WhatWasThrown() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unbekannte Ausnahme";
  }
}

// Passes everything on to the front end, keeping for the run's result what
// the status line and the progress said.
class ResultHost final : public ConversionHost {
 public:
  ResultHost(ConversionHost& host, RunResult& result) : host_(host), result_(result) {}
  std::u16string StageNotes(const std::u16string& text) override { return host_.StageNotes(text); }
  void SetStatus(const std::string& text) override {
    result_.status = text;
    host_.SetStatus(text);
  }
  void DisableConvert() override { host_.DisableConvert(); }
  void ShowProgress(std::uint64_t done, std::uint64_t total) override {
    result_.records_done = done;
    result_.records_total = total;
    host_.ShowProgress(done, total);
  }
  bool CancelRequested() override { return host_.CancelRequested(); }

 private:
  ConversionHost& host_;
  RunResult& result_;
};

}  // namespace

// One run's files and the steps it has taken, for the way back.
struct DataFileConversion::RunFiles {
  RunFiles(Decision& decision, const char* read_from)
      : source(decision.source), source_name(read_from), stale_new_file(decision.stale_new_file) {}
  RecordFile& source;
  const char* source_name;    // the data file, or the backup a resumed run reads
  const bool stale_new_file;  // the decision found it a regular file, no link
  RecordFile new_file;
  bool stale_erased = false;      // the stale quirnel.neu is gone
  bool created = false;           // quirnel.neu is this run's
  bool older_erased = false;      // the older backup, a copy of the data file, is gone
  bool older_moved = false;       // the older backup lies under its free name
  bool data_renamed = false;      // quirnel.qnl became quirnel.qnb
  bool new_file_renamed = false;  // quirnel.neu became quirnel.qnl

  void Close() {
    new_file.Close();
    source.Close();
  }
  // Erases what the run created: the new file under either name.
  void EraseNew(FileSystem& fs, const RunPaths& paths) {
    Close();
    if (new_file_renamed)
      IgnoreFailure(fs.Erase(paths.data));
    else if (created)
      IgnoreFailure(fs.Erase(paths.new_file));
  }
};

// Takes the directory's lock and writes who holds it into the lock file. A run
// that finds a forecast holding it, or a holder that tells nothing (one that
// writes its log, or has only just taken the lock), waits, as for a virus scanner:
// pauses of 20, 40, 80 ... ms, at most 500 ms each and 5 s in all, told as the
// lock's wait. held_by names whoever keeps the lock.
LockedDirectory DataFileConversion::Lock(const std::string& directory, LockPurpose purpose,
                                         std::string& held_by) {
  constexpr unsigned kLongestPauseMs = 500, kBoundMs = 5000;
  // A forecast changes nothing that is not the program's: a lock file with
  // other bytes than a holder's (or an older version's empty one) keeps them.
  const std::string found = fs_.LockHolderText(directory);
  const bool foreign = purpose == LockPurpose::kCheck && !found.empty() && !ReadLockFileText(found);
  LockedDirectory locked = fs_.LockDirectory(directory);
  std::optional<LockHolder> holder;
  unsigned waited_ms = 0;
  for (unsigned pause = 20; !locked && KindOf(locked.error()) == FileErrorKind::kInUse;
       pause = std::min(2 * pause, kLongestPauseMs)) {
    holder = ReadLockFileText(fs_.LockHolderText(directory));
    if (purpose != LockPurpose::kRun || (holder && holder->purpose != LockPurpose::kCheck) ||
        waited_ms >= kBoundMs)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    waited_ms += pause;
    locked = fs_.LockDirectory(directory);
  }
  if (locked) {
    if (foreign)
      (*locked)->Keep();
    else
      IgnoreFailure((*locked)->Tell(LockFileText(ThisProcessHolding(purpose))));
    return locked;
  }
  if (holder) held_by = HeldBySentence(*holder, LocalDateTime());
  if (waited_ms == 0) return locked;
  FileError error = locked.error();
  error.waited_ms = waited_ms;
  return error;
}

RunResult DataFileConversion::Run(const std::string& directory, ConversionHost& front_end) {
  const RunPaths paths = PathsIn(directory);
  result_ = {};
  ResultHost host(front_end, result_);
  Outcome outcome = Outcome::kNothingChanged;
  // One run at a time in a directory, a window's and the command line's alike.
  // Where no lock file can be made at all (a folder without write rights, a
  // file system without locks) the run goes on unguarded, and the result says
  // so.
  LockedDirectory locked = Lock(directory, LockPurpose::kRun, result_.held_by);
  if (locked && (*locked)->FoundLeftover()) result_.removed.emplace_back(kLockFileName);
  const char* refusal = LockRefusal(locked, result_.held_by);
  if (refusal) {
    NoteError(locked.error(), kLockFileName);
    host.SetStatus(refusal);
  } else {
    if (!locked) result_.unlocked = {locked.error(), kLockFileName};
    Decision decision;
    try {
      decision = Decide(fs_, paths, read_block_, Purpose::kRun, overrule_format_);
      result_.format_overruled = decision.overruled;
      if (decision.action != Decision::kRefuse) result_.facts = decision.facts;
    } catch (...) {  // only before anything was changed: the steps catch their own
      result_.exception = WhatWasThrown();
      decision = Decision{};
      decision.status = status::kUnexpectedBeforeChange;
    }
    switch (decision.action) {
      case Decision::kRefuse:
        NoteError(decision.error);
        host.SetStatus(decision.status);
        break;
      case Decision::kResume:
        outcome = Resume(paths, decision, host);
        break;
      case Decision::kConvert:
        outcome = Convert(paths, decision, host);
        break;
    }
  }
  // Asked only after a run that did not convert: a converted one has left the
  // new file, and a clean run makes no call more than it needs.
  result_.ended_without_data_file =
      outcome != Outcome::kConverted && !refusal && !fs_.FileExists(paths.data);
  result_.outcome = outcome;
  host.DisableConvert();
  return std::exchange(result_, {});
}

// The name tells first: where it is taken, no run finishes an interrupted one,
// and the check's passes over the data file, on a file server too, are saved.
// Asked when the window starts: it writes nothing.
bool DataFileConversion::FindsInterruptedRun(const std::string& directory) {
  if (fs_.NameTaken(PathsIn(directory).data)) return false;
  return Foresee(directory, Purpose::kLook).finishes_interrupted_run;
}

DataFileConversion::Forecast DataFileConversion::Check(const std::string& directory) {
  return Foresee(directory, Purpose::kRun);
}

// The run creates quirnel.neu; the forecast creates a file as the run would
// and leaves no name (FileSystem::CreateProbe): under quirnel.neu while that
// is free, else under a free name of its own, so that nothing planted or left
// there changes the verdict.
FileFailure DataFileConversion::TryNewFile(const RunPaths& paths, bool new_name_taken) {
  std::string leaf = new_name_taken ? kProbeFileName : kNewFileName;
  for (int n = 2; new_name_taken && n <= 9 && fs_.NameTaken(JoinPath(paths.directory, leaf)); ++n)
    leaf = "quirnel-pruefung-" + std::to_string(n) + ".neu";
  if (FileError created = fs_.CreateProbe(JoinPath(paths.directory, leaf))) return {created, leaf};
  return {};
}

DataFileConversion::Forecast DataFileConversion::Foresee(const std::string& directory,
                                                         Purpose purpose) {
  const RunPaths paths = PathsIn(directory);
  Forecast forecast;
  LockedDirectory locked = Lock(directory, LockPurpose::kCheck, forecast.held_by);
  const char* refusal = LockRefusal(locked, forecast.held_by);
  if (refusal) {
    forecast.status = refusal;
  } else {
    try {
      const Decision decision = Decide(fs_, paths, read_block_, purpose, overrule_format_);
      FileFailure refused;
      if (decision.action != Decision::kRefuse && purpose == Purpose::kRun)
        refused = TryNewFile(paths, decision.stale_new_file);
      if (decision.action == Decision::kRefuse) {
        forecast.status = decision.status;
        forecast.cause = decision.error;
      } else if (refused) {
        // As the run says it: a folder that takes no new file is a matter of
        // rights; anything else would fail its first write.
        const char* reason = WriteReason(refused.error);
        if (KindOf(refused.error) == FileErrorKind::kAccessDenied ||
            refused.error.op == FileOp::kErase)
          forecast.status = status::kNoWriteRights;
        else if (decision.action == Decision::kResume)
          forecast.status = status::FailedResumed(reason);
        else
          forecast.status = status::FailedRestored(reason);
        forecast.cause = refused;
      } else {
        forecast.outcome = Outcome::kConverted;
        forecast.finishes_interrupted_run = decision.action == Decision::kResume;
        forecast.records = decision.records;
        forecast.new_size = static_cast<std::uint64_t>(forecast.records) * Satz8_00::kSize;
        forecast.older_backup_erased = decision.has_older_backup && decision.older_same_bytes;
        forecast.older_kept_as = std::string(LeafOf(decision.older_kept_as));
        forecast.format_overruled = decision.overruled;
        forecast.facts = decision.facts;
      }
    } catch (...) {
      forecast.status = status::kUnexpectedBeforeChange;
    }
  }
  forecast.has_backup = fs_.FileExists(paths.backup);
  forecast.version8_kept = KeptVersion8Files(fs_, directory);
  if (const FileResult<std::uint64_t> space = fs_.FreeSpace(directory))
    forecast.free_bytes = *space;
  return forecast;
}

// Steps 2 and 3: the conversion of files.source, complete and synced under
// quirnel.neu. Returns the reason of a failure, or nullptr.
const char* DataFileConversion::WriteNewFile(const RunPaths& paths, RunFiles& files,
                                             ConversionHost& host) {
  // Should it stay, or anything else lie under the name, the creation fails.
  if (files.stale_new_file) files.stale_erased = !fs_.Erase(paths.new_file);
  if (files.stale_erased) result_.removed.emplace_back(kNewFileName);
  const std::string probe = JoinPath(paths.directory, kProbeFileName);
  if (fs_.NameTaken(probe) && !fs_.Erase(probe)) result_.removed.emplace_back(kProbeFileName);
  files.new_file.Open(fs_.CreateNew(paths.new_file), Satz8_00::kSize);
  files.created = files.new_file.IsOpen();
  if (!files.created) return WriteReason(files.new_file.Error());
  if (!files.source.IsOpen()) return status::kReasonRead;

  const auto total = static_cast<std::uint64_t>(files.source.SizeInRecords());
  std::uint64_t done = 0;
  // The original is read whole anyway: its checksum comes with it, for the log.
  Sha256 original;
  const bool complete = StreamConversion(
      files.source, read_block_, converter_, host,
      [&](const unsigned char* records, std::size_t count) {
        if (host.CancelRequested()) {
          result_.cancelled = true;
          return false;
        }
        files.new_file.AppendRecords(records, count);
        done += count;
        host.ShowProgress(done, total);
        return !files.new_file.Failed();
      },
      &original);
  if (result_.cancelled) return status::kCancelled;
  if (!complete)
    return files.new_file.Failed() ? WriteReason(files.new_file.Error()) : status::kReasonRead;
  // The bytes after the last whole record, which stay in the original.
  const std::uint64_t whole = total * Satz3_00::kSize;
  const auto size = static_cast<std::uint64_t>(files.source.SizeInBytes());
  if (size > whole) {
    unsigned char tail[Satz3_00::kSize];
    const std::size_t got = files.source.ReadBytesAt(whole, tail, size - whole);
    original.Update(tail, got);
    if (got == size - whole) result_.original_sha256 = original.HexDigest();
  } else {
    result_.original_sha256 = original.HexDigest();
  }
  files.new_file.Sync();
  if (files.new_file.Failed()) return WriteReason(files.new_file.Error());
  return nullptr;
}

// Step 6: quirnel.neu becomes quirnel.qnl, durably, and both files close.
// Returns the reason of a failure, or nullptr.
const char* DataFileConversion::NameNewFile(const RunPaths& paths, RunFiles& files) {
  if (FileError renamed = fs_.RenameTo(paths.new_file, paths.data)) {
    NoteError(renamed, kNewFileName);
    return status::kReasonRename;
  }
  files.new_file_renamed = true;
  if (FileError synced = fs_.SyncDirectory(paths.directory)) {
    NoteError(synced, "");
    return WriteReason(synced);
  }
  files.Close();
  if (files.new_file.Failed()) return WriteReason(files.new_file.Error());
  return nullptr;
}

Outcome DataFileConversion::Convert(const RunPaths& paths, Decision& decision,
                                    ConversionHost& host) {
  RunFiles files(decision, kDataFileName);
  const std::string& kept_as = decision.older_kept_as;
  // Nothing but quirnel.neu was touched: it goes, and the text says why.
  auto unchanged = [&](const std::string& text, const FileFailure& cause = {}) {
    NoteError(cause);
    NoteError(files.new_file.Error(), kNewFileName);
    files.EraseNew(fs_, paths);
    host.SetStatus(text);
    return Outcome::kNothingChanged;
  };
  // The way back, last step first: the original under its own name, the older
  // backup under its own.
  auto failed = [&](const char* reason, const FileFailure& cause = {}) {
    NoteError(cause);
    NoteError(files.new_file.Error(), kNewFileName);
    NoteError(files.source.Error(), files.source_name);
    files.EraseNew(fs_, paths);
    const bool restored = !files.data_renamed || PutBack(fs_, paths.backup, paths.data);
    const bool older_back = !files.older_moved || (restored && PutBack(fs_, kept_as, paths.backup));
    IgnoreFailure(fs_.SyncDirectory(paths.directory));
    if (!restored) {
      host.SetStatus(fs_.FileExists(paths.backup) ? status::kFailedNotRestored
                                                  : status::kOriginalGone);
      return Outcome::kFailedNotRestored;
    }
    if (!older_back) result_.older_kept_as = std::string(LeafOf(kept_as));
    host.SetStatus(older_back ? status::FailedRestored(reason, files.older_erased)
                              : status::FailedOlderKept(result_.older_kept_as));
    return files.data_renamed ? Outcome::kFailedRestored : Outcome::kFailedUnchanged;
  };
  try {
    if (const char* reason = WriteNewFile(paths, files, host)) {
      if (result_.cancelled)
        return unchanged(files.stale_erased ? status::kCancelledLeftoverErased
                                            : status::kCancelled);
      // Nothing is changed yet when the folder takes no new file.
      if (!files.created && KindOf(files.new_file.Error()) == FileErrorKind::kAccessDenied)
        return unchanged(status::kNoWriteRights);
      return failed(reason);
    }

    if (decision.has_older_backup && decision.older_same_bytes) {
      if (FileError erased = fs_.Erase(paths.backup))
        return unchanged(KindOf(erased) == FileErrorKind::kInUse ? status::kBackupInUse
                                                                 : status::kBackupNotErasable,
                         {erased, kBackupFileName});
      files.older_erased = true;
    } else if (decision.has_older_backup) {
      if (FileError moved = fs_.RenameTo(paths.backup, kept_as))
        return unchanged(KindOf(moved) == FileErrorKind::kInUse ? status::kBackupInUse
                                                                : status::kBackupNotMovable,
                         {moved, kBackupFileName});
      files.older_moved = true;
    }

    if (FileError renamed = fs_.RenameTo(paths.data, paths.backup)) {
      NoteError(renamed, kDataFileName);
      if (files.older_erased) {
        // An erased file can stay until its last handle closes (Windows, and
        // Wine for an immutable file); then the older backup is still there.
        if (fs_.NameTaken(paths.backup)) return unchanged(status::kBackupNotErasable);
        // Otherwise it is gone, and "nothing changed" would not be true.
        if (!fs_.FileExists(paths.data)) {
          files.EraseNew(fs_, paths);
          host.SetStatus(status::kDataVanished);
          return Outcome::kFailedNotRestored;
        }
        return failed(status::kReasonRename);
      }
      if (files.older_moved) {
        if (!PutBack(fs_, kept_as, paths.backup)) return failed(status::kReasonRename);
        files.older_moved = false;
      }
      return unchanged(KindOf(renamed) == FileErrorKind::kAccessDenied ? status::kNoWriteRights
                                                                       : status::kNotRenamable);
    }
    files.data_renamed = true;
    // quirnel.qnl goes before quirnel.neu takes its name, also after a power loss.
    if (FileError synced = fs_.SyncDirectory(paths.directory))
      return failed(WriteReason(synced), {synced, ""});

    if (const char* reason = NameNewFile(paths, files)) return failed(reason);
  } catch (...) {
    result_.exception = WhatWasThrown();
    return failed(status::kReasonUnexpected);
  }
  if (files.older_moved) result_.older_kept_as = std::string(LeafOf(kept_as));
  host.SetStatus(files.older_moved ? status::ConvertedOlderKept(result_.older_kept_as)
                                   : std::string(status::kConverted));
  return Outcome::kConverted;
}

// Finishes an interrupted run from the backup, which it only reads; a failure
// leaves the backup as it was, ready for the next run.
Outcome DataFileConversion::Resume(const RunPaths& paths, Decision& decision,
                                   ConversionHost& host) {
  RunFiles files(decision, kBackupFileName);
  auto failed = [&](const char* reason) {
    NoteError(files.new_file.Error(), kNewFileName);
    NoteError(files.source.Error(), files.source_name);
    files.EraseNew(fs_, paths);
    IgnoreFailure(fs_.SyncDirectory(paths.directory));
    // The backup was only read: the folder is as the interrupted run left it.
    if (result_.cancelled) {
      host.SetStatus(files.stale_erased ? status::kCancelledLeftoverErased : status::kCancelled);
      return Outcome::kNothingChanged;
    }
    if (!fs_.FileExists(paths.backup)) {
      host.SetStatus(status::kOriginalGone);
      return Outcome::kFailedNotRestored;
    }
    host.SetStatus(status::FailedResumed(reason));
    return Outcome::kFailedUnchanged;
  };
  try {
    if (const char* reason = WriteNewFile(paths, files, host)) {
      // As in a conversion: the folder's rights, and nothing changed.
      if (!files.created && KindOf(files.new_file.Error()) == FileErrorKind::kAccessDenied) {
        NoteError(files.new_file.Error(), kNewFileName);
        host.SetStatus(status::kNoWriteRights);
        return Outcome::kNothingChanged;
      }
      return failed(reason);
    }
    if (const char* reason = NameNewFile(paths, files)) return failed(reason);
  } catch (...) {
    result_.exception = WhatWasThrown();
    return failed(status::kReasonUnexpected);
  }
  host.SetStatus(status::kConverted);
  return Outcome::kConverted;
}

}  // namespace qnl
