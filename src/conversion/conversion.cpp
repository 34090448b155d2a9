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
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conversion_stream.h"
#include "sha256.h"
#include "path_join.h"
#include "status_texts.h"
#include "system_info.h"

namespace qnl {
namespace {

// Gives a file back its earlier name, when that is free; true when it did.
bool PutBack(FileSystem& fs, const std::string& from, const std::string& to) {
  return !fs.NameTaken(to) && !fs.RenameTo(from, to);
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

// The first of failures that is one: the system's refusal that decided how a
// run ended, before what followed from it.
FileFailure FirstFailure(std::initializer_list<FileFailure> failures) {
  for (const FileFailure& failure : failures)
    if (failure) return failure;
  return {};
}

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
  // What writing the new file did and found, for the run's result.
  std::vector<std::string> removed;  // leftovers of earlier runs
  bool cancelled = false;
  std::string original_sha256;
  std::uint64_t records_done = 0, records_total = 0;  // as last shown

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
  // The run's result as its steps ended it.
  RunResult Ended(Outcome outcome, std::string status, FileFailure cause) const {
    RunResult result;
    result.outcome = outcome;
    result.status = std::move(status);
    result.cause = std::move(cause);
    result.removed = removed;
    result.cancelled = cancelled;
    result.original_sha256 = original_sha256;
    result.records_done = records_done;
    result.records_total = records_total;
    return result;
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

RunResult DataFileConversion::Run(const std::string& directory, ConversionHost& host) {
  const RunPaths paths = PathsIn(directory);
  // One run at a time in a directory, a window's and the command line's alike.
  // Where no lock file can be made at all (a folder without write rights, a
  // file system without locks) the run goes on unguarded, and the result says
  // so.
  std::string held_by;
  LockedDirectory locked = Lock(directory, LockPurpose::kRun, held_by);
  const char* refusal = LockRefusal(locked, held_by);
  RunResult result;
  if (refusal) {
    result.status = refusal;
    result.cause = {locked.error(), kLockFileName};
  } else {
    result = DecideAndAct(paths, host);
    if (!locked) result.unlocked = {locked.error(), kLockFileName};
  }
  result.held_by = std::move(held_by);
  if (locked && (*locked)->FoundLeftover())
    result.removed.insert(result.removed.begin(), kLockFileName);
  // Only a run that did not convert can end without a data file: a converted
  // one has just named its new file quirnel.qnl, and is spared the look.
  result.ended_without_data_file =
      result.outcome != Outcome::kConverted && !refusal && !fs_.FileExists(paths.data);
  host.SetStatus(result.status);
  host.DisableConvert();
  return result;
}

RunResult DataFileConversion::DecideAndAct(const RunPaths& paths, ConversionHost& host) {
  Decision decision;
  std::string exception;
  try {
    decision = Decide(fs_, paths, read_block_, Purpose::kRun, overrule_format_);
  } catch (...) {  // only before anything was changed: the steps catch their own
    exception = WhatWasThrown();
    decision = Decision{};
    decision.status = status::kUnexpectedBeforeChange;
  }
  RunResult result;
  switch (decision.action) {
    case Decision::kRefuse:
      result.status = decision.status;
      result.cause = decision.error;
      result.exception = std::move(exception);
      break;
    case Decision::kResume:
      result = Resume(paths, decision, host);
      break;
    case Decision::kConvert:
      result = Convert(paths, decision, host);
      break;
  }
  result.format_overruled = decision.overruled;
  if (decision.action != Decision::kRefuse) result.facts = decision.facts;
  return result;
}

// Steps 2 and 3: the conversion of files.source, complete and synced under
// quirnel.neu. Returns the reason of a failure, or nullptr; the system's
// failure behind it is the new file's or the source's.
const char* DataFileConversion::WriteNewFile(const RunPaths& paths, RunFiles& files,
                                             ConversionHost& host) {
  // Should it stay, or anything else lie under the name, the creation fails.
  if (files.stale_new_file) files.stale_erased = !fs_.Erase(paths.new_file);
  if (files.stale_erased) files.removed.emplace_back(kNewFileName);
  const std::string probe = JoinPath(paths.directory, kProbeFileName);
  if (fs_.NameTaken(probe) && !fs_.Erase(probe)) files.removed.emplace_back(kProbeFileName);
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
          files.cancelled = true;
          return false;
        }
        files.new_file.AppendRecords(records, count);
        done += count;
        files.records_done = done;
        files.records_total = total;
        host.ShowProgress(done, total);
        return !files.new_file.Failed();
      },
      &original);
  if (files.cancelled) return status::kCancelled;
  if (!complete)
    return files.new_file.Failed() ? WriteReason(files.new_file.Error()) : status::kReasonRead;
  // The bytes after the last whole record, which stay in the original.
  const std::uint64_t whole = total * Satz3_00::kSize;
  const auto size = static_cast<std::uint64_t>(files.source.SizeInBytes());
  if (size > whole) {
    unsigned char tail[Satz3_00::kSize];
    const std::size_t got = files.source.ReadBytesAt(whole, tail, size - whole);
    original.Update(tail, got);
    if (got == size - whole) files.original_sha256 = original.HexDigest();
  } else {
    files.original_sha256 = original.HexDigest();
  }
  files.new_file.Sync();
  if (files.new_file.Failed()) return WriteReason(files.new_file.Error());
  return nullptr;
}

// Step 6: quirnel.neu becomes quirnel.qnl, durably, and both files close.
// Returns the reason of a failure, or nullptr, with the system's failure
// behind it where that is not the new file's.
DataFileConversion::StepFailure DataFileConversion::NameNewFile(const RunPaths& paths,
                                                                RunFiles& files) {
  if (FileError renamed = fs_.RenameTo(paths.new_file, paths.data))
    return {status::kReasonRename, {renamed, kNewFileName}};
  files.new_file_renamed = true;
  if (FileError synced = fs_.SyncDirectory(paths.directory))
    return {WriteReason(synced), {synced, ""}};
  files.Close();
  if (files.new_file.Failed()) return {WriteReason(files.new_file.Error()), {}};
  return {};
}

RunResult DataFileConversion::Convert(const RunPaths& paths, Decision& decision,
                                      ConversionHost& host) {
  RunFiles files(decision, kDataFileName);
  const std::string& kept_as = decision.older_kept_as;
  // Nothing but quirnel.neu was touched: it goes, and the text says why.
  auto unchanged = [&](const std::string& text, const FileFailure& cause = {}) {
    const FileFailure first = FirstFailure({cause, {files.new_file.Error(), kNewFileName}});
    files.EraseNew(fs_, paths);
    return files.Ended(Outcome::kNothingChanged, text, first);
  };
  // The way back, last step first: the original under its own name, the older
  // backup under its own.
  auto failed = [&](const char* reason, const FileFailure& cause = {}) {
    const FileFailure first = FirstFailure(
        {cause, {files.new_file.Error(), kNewFileName}, {files.source.Error(), files.source_name}});
    files.EraseNew(fs_, paths);
    const bool restored = !files.data_renamed || PutBack(fs_, paths.backup, paths.data);
    const bool older_back = !files.older_moved || (restored && PutBack(fs_, kept_as, paths.backup));
    IgnoreFailure(fs_.SyncDirectory(paths.directory));
    if (!restored)
      return files.Ended(
          Outcome::kFailedNotRestored,
          fs_.FileExists(paths.backup) ? status::kFailedNotRestored : status::kOriginalGone, first);
    const Outcome outcome =
        files.data_renamed ? Outcome::kFailedRestored : Outcome::kFailedUnchanged;
    if (older_back)
      return files.Ended(outcome, status::FailedRestored(reason, files.older_erased), first);
    RunResult result =
        files.Ended(outcome, status::FailedOlderKept(std::string(LeafOf(kept_as))), first);
    result.older_kept_as = LeafOf(kept_as);
    return result;
  };
  try {
    if (const char* reason = WriteNewFile(paths, files, host)) {
      if (files.cancelled)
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

    if (FileError error = fs_.RenameTo(paths.data, paths.backup)) {
      const FileFailure renamed{error, kDataFileName};
      if (files.older_erased) {
        // An erased file can stay until its last handle closes (Windows, and
        // Wine for an immutable file); then the older backup is still there.
        if (fs_.NameTaken(paths.backup)) return unchanged(status::kBackupNotErasable, renamed);
        // Otherwise it is gone, and "nothing changed" would not be true.
        if (!fs_.FileExists(paths.data)) {
          files.EraseNew(fs_, paths);
          return files.Ended(Outcome::kFailedNotRestored, status::kDataVanished, renamed);
        }
        return failed(status::kReasonRename, renamed);
      }
      if (files.older_moved) {
        if (!PutBack(fs_, kept_as, paths.backup)) return failed(status::kReasonRename, renamed);
        files.older_moved = false;
      }
      return unchanged(KindOf(error) == FileErrorKind::kAccessDenied ? status::kNoWriteRights
                                                                     : status::kNotRenamable,
                       renamed);
    }
    files.data_renamed = true;
    // quirnel.qnl goes before quirnel.neu takes its name, also after a power loss.
    if (FileError synced = fs_.SyncDirectory(paths.directory))
      return failed(WriteReason(synced), {synced, ""});

    if (const StepFailure named = NameNewFile(paths, files))
      return failed(named.reason, named.cause);
  } catch (...) {
    std::string exception = WhatWasThrown();
    RunResult result = failed(status::kReasonUnexpected);
    result.exception = std::move(exception);
    return result;
  }
  if (!files.older_moved) return files.Ended(Outcome::kConverted, status::kConverted, {});
  RunResult result = files.Ended(Outcome::kConverted,
                                 status::ConvertedOlderKept(std::string(LeafOf(kept_as))), {});
  result.older_kept_as = LeafOf(kept_as);
  return result;
}

// Finishes an interrupted run from the backup, which it only reads; a failure
// leaves the backup as it was, ready for the next run.
RunResult DataFileConversion::Resume(const RunPaths& paths, Decision& decision,
                                     ConversionHost& host) {
  RunFiles files(decision, kBackupFileName);
  auto failed = [&](const char* reason, const FileFailure& cause = {}) {
    const FileFailure first = FirstFailure(
        {cause, {files.new_file.Error(), kNewFileName}, {files.source.Error(), files.source_name}});
    files.EraseNew(fs_, paths);
    IgnoreFailure(fs_.SyncDirectory(paths.directory));
    // The backup was only read: the folder is as the interrupted run left it.
    if (files.cancelled)
      return files.Ended(Outcome::kNothingChanged,
                         files.stale_erased ? status::kCancelledLeftoverErased : status::kCancelled,
                         first);
    if (!fs_.FileExists(paths.backup))
      return files.Ended(Outcome::kFailedNotRestored, status::kOriginalGone, first);
    return files.Ended(Outcome::kFailedUnchanged, status::FailedResumed(reason), first);
  };
  try {
    if (const char* reason = WriteNewFile(paths, files, host)) {
      // As in a conversion: the folder's rights, and nothing changed.
      if (!files.created && KindOf(files.new_file.Error()) == FileErrorKind::kAccessDenied)
        return files.Ended(Outcome::kNothingChanged, status::kNoWriteRights,
                           {files.new_file.Error(), kNewFileName});
      return failed(reason);
    }
    if (const StepFailure named = NameNewFile(paths, files))
      return failed(named.reason, named.cause);
  } catch (...) {
    std::string exception = WhatWasThrown();
    RunResult result = failed(status::kReasonUnexpected);
    result.exception = std::move(exception);
    return result;
  }
  return files.Ended(Outcome::kConverted, status::kConverted, {});
}

}  // namespace qnl
