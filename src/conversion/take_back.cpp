/*
 * Undoes a conversion with two renames: the version-8 data file moves to a dated name, then the
 * backup takes the data file's name. A marker, synced before the first rename, records the plan,
 * so a later call can tell from it and the files present where an earlier one stopped, and go on
 * from there. TakeBack asks for the folder's lock and lets TakingBack work through the steps on
 * one shared result; TakeBackAndRecord adds the run log. The steps depend on their order, with a
 * directory sync between one and the next.
 */
#include "take_back.h"

#include <memory>
#include <utility>

#include "data_file_names.h"
#include "lock_holder.h"
#include "path_join.h"
#include "record_file.h"
#include "records.h"
#include "run_decision.h"
#include "run_log.h"
#include "status_texts.h"
#include "system_info.h"

namespace qnl {
namespace {

// ReadMarkerText steps over a line end by a fixed 2 characters, so a change of length here needs
// one there.
constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kLongestMarker = 4096;

// "quirnel-v8-20261218-061500.qnl" from "2026-12-18 06:15:00 +01:00".
std::string DatedVersion8Name(const std::string& now) {
  std::string digits;
  // The first 19 characters are the date and time without the offset. The dash goes in before the
  // ninth digit, between date and time.
  for (char c : now.substr(0, 19)) {
    if (c < '0' || c > '9') continue;
    if (digits.size() == 8) digits += '-';
    digits += c;
  }
  return kVersion8NamePrefix + digits + ".qnl";
}

// A name the marker may give: one of the folder's own, quirnel-v8-*.qnl.
bool IsVersion8Name(const std::string& leaf) {
  // The name becomes part of a path, so separators, a colon and ".." are refused to keep that path
  // inside the folder.
  return leaf.starts_with(kVersion8NamePrefix) && leaf.ends_with(".qnl") &&
         leaf.size() > sizeof kVersion8NamePrefix + 3 &&
         leaf.find_first_of("/\\:") == std::string::npos && leaf.find("..") == std::string::npos;
}

// The marker's text, read through the check that it is a plain file; "" for
// one that cannot be read.
std::string ReadMarker(FileSystem& fs, const std::string& name) {
  OpenedFile opened = fs.OpenForReading(name);
  if (!opened) return "";
  std::string text(kLongestMarker, '\0');
  std::size_t got = 0;
  if ((*opened)->ReadAt(0, text.data(), text.size(), got)) return "";
  // A marker is normally shorter than the buffer; without this cut the text would end in null
  // characters.
  text.resize(got);
  return text;
}

// TakingBack fills this by position, so the order of the members matters.
struct Paths {
  std::string directory, data, backup, marker;
};

// One take-back, meant for a single Run. Each step ends by calling the next or by refusing, and
// all of them hand back result_, so a refusal carries whatever was gathered before it. The request
// is kept by reference and must outlive the object.
class TakingBack {
 public:
  TakingBack(FileSystem& fs, const std::string& directory, const TakeBackRequest& request)
      : fs_(fs),
        paths_{directory, JoinPath(directory, kDataFileName), JoinPath(directory, kBackupFileName),
               JoinPath(directory, kTakenBackMarkerName)},
        request_(request) {}

  TakeBackResult Run();

 private:
  TakeBackResult& Refuse(const char* text, const FileFailure& cause = {}) {
    result_.status = text;
    // The first cause stays, so a step that has set result_.cause itself can refuse with a text
    // alone. changed is not touched here: a refusal can still report an altered folder.
    if (!result_.cause) result_.cause = cause;
    return result_;
  }
  TakeBackResult& FromMarker();
  TakeBackResult& Begin();
  TakeBackResult& WriteMarker();
  TakeBackResult& MoveVersion8Away(bool marker_ours);
  TakeBackResult& PutOriginalBack();
  // Opens the data file as one about to be renamed: the old program or
  // version 8 holding it keeps the take-back out before anything changes.
  const char* HoldData();

  FileSystem& fs_;
  Paths paths_;
  const TakeBackRequest& request_;
  TakeBackResult result_;
  RecordFile data_;
};

// Gives null when the file is held, otherwise the text to refuse with, its cause already in
// result_. The open file stays in data_ through the comparison and the first rename, until
// MoveVersion8Away closes it.
const char* TakingBack::HoldData() {
  data_.Open(fs_.OpenForUpdate(paths_.data), Satz3_00::kSize);
  if (data_.IsOpen()) return nullptr;
  result_.cause = {data_.Error(), kDataFileName};
  switch (KindOf(data_.Error())) {
    case FileErrorKind::kInUse:
      return status::kDataInUse;
    case FileErrorKind::kAccessDenied:
      return fs_.IsReadOnly(paths_.data) ? status::kDataReadOnly : status::kNoWriteRights;
    default:
      return status::kDataLocked;
  }
}

TakeBackResult TakingBack::Run() {
  if (fs_.NameAmbiguous(paths_.data)) return Refuse(status::kDataNameTwice);
  if (fs_.NameAmbiguous(paths_.backup)) return Refuse(status::kBackupNameTwice);
  if (fs_.NameAmbiguous(paths_.marker)) return Refuse(status::kMarkerNotAFile);
  // Asks whether the name is taken, not whether a file is there, so that something else under that
  // name also goes to FromMarker and is refused there.
  if (fs_.NameTaken(paths_.marker)) return FromMarker();
  return Begin();
}

// A marker lies in the folder: a take-back finished, or one to finish.
TakeBackResult& TakingBack::FromMarker() {
  if (fs_.IsLink(paths_.marker) || !fs_.IsPlainFile(paths_.marker))
    return Refuse(status::kMarkerNotAFile);
  // Copied into the result before the files are looked at, so a refusal can report them too.
  // Resuming compares no files again: the hashes are the marker's.
  const TakeBackMarker marker = ReadMarkerText(ReadMarker(fs_, paths_.marker));
  result_.version8_name = marker.version8_name;
  result_.version8_sha256 = marker.version8_sha256;
  result_.original_sha256 = marker.original_sha256;
  // A taken name without a file means that something else sits there. Together the answers tell
  // the stage: data without backup is finished, both files mean nothing renamed yet, backup
  // without data means the first rename is done.
  const bool has_data = fs_.FileExists(paths_.data), has_backup = fs_.FileExists(paths_.backup);
  const bool data_taken = fs_.NameTaken(paths_.data), backup_taken = fs_.NameTaken(paths_.backup);
  if (has_data && !backup_taken) {
    // Also what the guide's way by hand leaves, with a marker that names
    // nothing; one that names a file is believed only with the file there.
    if (!marker.version8_name.empty() &&
        !fs_.IsPlainFile(JoinPath(paths_.directory, marker.version8_name)))
      return Refuse(status::kMarkerMismatch);
    // Synced once more: a call that failed at its last sync may have left the
    // renames unsure.
    IgnoreFailure(fs_.SyncDirectory(paths_.directory));
    return Refuse(status::kAlreadyTakenBack);
  }
  if (marker.version8_name.empty()) {
    // Torn before it was synced, so before anything was renamed: it goes, and
    // the take-back starts again.
    if (has_data && has_backup && !fs_.IsLink(paths_.data) && !fs_.IsLink(paths_.backup)) {
      if (FileError erased = fs_.Erase(paths_.marker))
        return Refuse(status::kMarkerNotAFile, {erased, kTakenBackMarkerName});
      result_.changed = true;
      return Begin();
    }
    return Refuse(status::kMarkerMismatch);
  }
  const std::string version8 = JoinPath(paths_.directory, marker.version8_name);
  result_.finished_from = marker.run_id;
  if (has_data && has_backup) {
    // Written, nothing renamed yet.
    if (fs_.IsLink(paths_.data)) return Refuse(status::kDataIsLink);
    if (fs_.IsLink(paths_.backup)) return Refuse(status::kBackupIsLink);
    // The dated name must still be free, since the rename is about to claim it.
    if (fs_.NameTaken(version8) || fs_.NameAmbiguous(version8))
      return Refuse(status::kVersion8NameTaken);
    if (const char* refusal = HoldData()) return Refuse(refusal);
    // The marker comes from an earlier call, so a failed rename must leave it in place.
    return MoveVersion8Away(false);
  }
  if (!data_taken && has_backup) {
    // Halfway: the version-8 file is under its dated name.
    if (fs_.IsLink(paths_.backup)) return Refuse(status::kBackupIsLink);
    // The version-8 file has to be where the marker says before the original takes over the data
    // file's name.
    if (fs_.IsLink(version8) || !fs_.IsPlainFile(version8) || fs_.NameAmbiguous(version8))
      return Refuse(status::kMarkerMismatch);
    return PutOriginalBack();
  }
  if (data_taken && !has_data) return Refuse(status::kDataNotAFile);
  if (backup_taken && !has_backup) return Refuse(status::kBackupNotAFile);
  return Refuse(status::kMarkerMismatch);
}

// No marker: a converted folder to take back, once it reads so.
TakeBackResult& TakingBack::Begin() {
  if (!fs_.FileExists(paths_.data))
    return Refuse(fs_.NameTaken(paths_.data) ? status::kDataNotAFile : status::kNoDataFile);
  if (!fs_.FileExists(paths_.backup))
    return Refuse(fs_.NameTaken(paths_.backup) ? status::kBackupNotAFile
                                               : status::kTakeBackNoBackup);
  // A rename through a link would move what it leads to.
  if (fs_.IsLink(paths_.data)) return Refuse(status::kDataIsLink);
  if (fs_.IsLink(paths_.backup)) return Refuse(status::kBackupIsLink);
  // If both names lead to one file, there is no separate original to put back.
  if (fs_.SameFile(paths_.data, paths_.backup)) return Refuse(status::kSameFile);
  // Held before the comparison, so that the file compared is the one still held at the rename.
  if (const char* refusal = HoldData()) return Refuse(refusal);
  RecordFile backup;
  backup.Open(fs_.OpenForReading(paths_.backup), Satz3_00::kSize);
  if (!backup.IsOpen())
    return Refuse(status::kTakeBackBackupUnreadable, {backup.Error(), kBackupFileName});
  ReadBlock block;
  result_.comparison = CompareFiles(data_, backup, block);
  backup.Close();  // read: the renames need no handle of it
  const Comparison& c = result_.comparison;
  result_.version8_sha256 = c.data_sha256;
  result_.original_sha256 = c.backup_sha256;
  switch (c.verdict) {
    case Comparison::kSame:
      break;
    case Comparison::kChanged:
      // Differences stop the take-back unless the request accepts them. Even then the changed file
      // is renamed, not deleted.
      if (!request_.despite_changes)
        return Refuse(status::ChangedSince(c.different, c.added, c.missing).c_str());
      break;
    case Comparison::kNotPossible:
      // The comparison's own status picks the refusal; a reason not listed here ends as an
      // unreadable backup.
      if (c.status == status::kCompareNotVersion8) return Refuse(status::kTakeBackNotVersion8);
      if (c.status == status::kCompareBackupNotOld) return Refuse(status::kTakeBackBackupNotOld);
      if (c.status == status::kCompareDataUnreadable)
        return Refuse(status::kDataUnreadable, c.cause);
      return Refuse(status::kTakeBackBackupUnreadable, c.cause);
  }
  result_.version8_name = DatedVersion8Name(request_.now);
  const std::string version8 = JoinPath(paths_.directory, result_.version8_name);
  // The name is exact only to the second and may exist already. Checking before WriteMarker means
  // that no marker is written for a plan that cannot be carried out.
  if (fs_.NameTaken(version8) || fs_.NameAmbiguous(version8))
    return Refuse(status::kVersion8NameTaken);
  return WriteMarker();
}

// Step 2: the marker, a new file, on the disk before anything is renamed.
TakeBackResult& TakingBack::WriteMarker() {
  TakeBackMarker marker{request_.now,          request_.run_id,         request_.program,
                        result_.version8_name, result_.version8_sha256, result_.original_sha256};
  const std::string text = MarkerText(marker);
  OpenedFile created = fs_.CreateNew(paths_.marker);
  if (!created) {
    if (KindOf(created.error()) == FileErrorKind::kAccessDenied)
      return Refuse(status::kNoWriteRights, {created.error(), kTakenBackMarkerName});
    return Refuse(status::kMarkerNotWritable, {created.error(), kTakenBackMarkerName});
  }
  // The folder holds a new file from here on; only a successful erase below sets this back.
  result_.changed = true;
  FileError failed = (*created)->WriteAt(0, text.data(), text.size());
  if (!failed) failed = (*created)->Sync();
  // Closed even when the write or the sync failed, so the erase below does not meet our own open
  // handle. The earliest error is the one kept.
  const FileError closed = (*created)->Close();
  if (!failed) failed = closed;
  if (!failed) failed = fs_.SyncDirectory(paths_.directory);
  if (failed) {
    result_.cause = {failed, kTakenBackMarkerName};
    // A marker that cannot be erased stays behind, so the take-back counts as begun and changed
    // remains true. Once it is erased, a failed sync no longer matters to the status, which
    // already reports the first error.
    if (fs_.Erase(paths_.marker)) return Refuse(status::kTakeBackBegun);
    result_.changed = false;
    IgnoreFailure(fs_.SyncDirectory(paths_.directory));
    return Refuse(status::kMarkerNotWritable);
  }
  return MoveVersion8Away(true);
}

// Step 3. Should the rename fail, a marker this call wrote goes again.
TakeBackResult& TakingBack::MoveVersion8Away(bool marker_ours) {
  const std::string version8 = JoinPath(paths_.directory, result_.version8_name);
  if (FileError renamed = fs_.RenameTo(paths_.data, version8)) {
    result_.cause = {renamed, kDataFileName};
    // An earlier call's marker is left alone. If our own cannot be erased the folder is in the
    // same state, a marker with nothing renamed, and a later call resumes at this step.
    if (!marker_ours || fs_.Erase(paths_.marker)) return Refuse(status::kTakeBackBegun);
    result_.changed = false;
    IgnoreFailure(fs_.SyncDirectory(paths_.directory));
    switch (KindOf(renamed)) {
      case FileErrorKind::kInUse:
        return Refuse(status::kDataInUse);
      case FileErrorKind::kAccessDenied:
        return Refuse(status::kNoWriteRights);
      default:
        return Refuse(status::kNotRenamable);
    }
  }
  result_.changed = true;
  data_.Close();
  // The first rename has to be on the disk before the second starts. Stopping here leaves the
  // backup and the dated file, which FromMarker recognises as halfway.
  if (FileError synced = fs_.SyncDirectory(paths_.directory)) {
    result_.cause = {synced, ""};
    return Refuse(status::kTakeBackHalfway);
  }
  return PutOriginalBack();
}

// Step 4.
TakeBackResult& TakingBack::PutOriginalBack() {
  if (FileError renamed = fs_.RenameTo(paths_.backup, paths_.data)) {
    result_.cause = {renamed, kBackupFileName};
    return Refuse(status::kTakeBackHalfway);
  }
  result_.changed = true;
  if (FileError synced = fs_.SyncDirectory(paths_.directory)) {
    result_.cause = {synced, ""};
    return Refuse(status::kTakeBackHalfway);
  }
  // Set only after the last sync, so a failure there is still reported as halfway. The marker
  // stays in the folder, and its last line tells the reader what that means.
  result_.taken_back = true;
  result_.status = status::TakenBack(result_.version8_name);
  return result_;
}

}  // namespace

// The labels must match the table in ReadMarkerText exactly, umlaut and trailing space included.
// The closing sentence is for people and matches no label.
std::string MarkerText(const TakeBackMarker& m) {
  std::string text;
  auto line = [&](const std::string& content) { text += content + kLineEnd; };
  line("Zurückgenommen: " + m.time);
  line("Lauf: " + m.run_id);
  line("Programm: " + m.program);
  line("Version 8: " + m.version8_name);
  line("Version 8 SHA-256: " + m.version8_sha256);
  line("Original SHA-256: " + m.original_sha256);
  line("Solange diese Datei hier liegt, konvertiert der Konverter nichts.");
  return text;
}

// Reads back what MarkerText writes. Lines with an unknown label are skipped, and a label that
// occurs twice keeps its last value.
TakeBackMarker ReadMarkerText(const std::string& text) {
  TakeBackMarker m;
  const std::pair<const char*, std::string*> fields[] = {
      {"Zurückgenommen: ", &m.time},
      {"Lauf: ", &m.run_id},
      {"Programm: ", &m.program},
      {"Version 8: ", &m.version8_name},
      {"Version 8 SHA-256: ", &m.version8_sha256},
      {"Original SHA-256: ", &m.original_sha256},
  };
  // Only whole lines count: a torn last line names nothing.
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find(kLineEnd, from);
    if (end == std::string::npos) break;
    const std::string line = text.substr(from, end - from);
    // "Version 8: " does not match the SHA-256 line, because there a space follows the 8 and not a
    // colon. From the name's line the 11 characters of the label are dropped, which leaves the
    // bare file name.
    for (const auto& [start, value] : fields)
      if (line.starts_with(start)) *value = line.substr(std::string(start).size());
    from = end + 2;
  }
  // A name that fails the check counts as none, so FromMarker treats such a marker like a torn
  // one.
  if (!IsVersion8Name(m.version8_name)) m.version8_name.clear();
  return m;
}

TakeBackResult TakeBack(FileSystem& fs, const std::string& directory,
                        const TakeBackRequest& request) {
  TakeBackResult result;
  // Kept in this scope until the return, so that a lock obtained here spans the whole of Run.
  LockedDirectory locked = fs.LockDirectory(directory);
  if (!locked && KindOf(locked.error()) == FileErrorKind::kInUse) {
    if (std::optional<LockHolder> holder = ReadLockFileText(fs.LockHolderText(directory)))
      result.held_by = HeldBySentence(*holder, LocalDateTime());
  }
  // Null means go on. It is not taken as proof of a lock, which is why locked is tested again
  // before Tell.
  if (const char* refusal = LockRefusal(locked, result.held_by)) {
    result.status = refusal;
    result.cause = {locked.error(), kLockFileName};
    return result;
  }
  if (locked) IgnoreFailure((*locked)->Tell(LockFileText(ThisProcessHolding(LockPurpose::kRun))));
  const std::string held_by = result.held_by;
  try {
    result = TakingBack(fs, directory, request).Run();
  } catch (...) {
    // Only from the comparison's memory: every step that changes anything
    // reports rather than throws.
    result = {};
    result.status = status::kUnexpectedBeforeChange;
  }
  return result;
}

TakeBackResult TakeBackAndRecord(FileSystem& fs, const RunPlace& place, bool despite_changes,
                                 const std::string& program) {
  // Created before the take-back, because its run id travels in the request and ends up in the
  // marker.
  RunLog log(fs, program + " --zuruecknehmen", place.directory, place.shown, place.log_fallback);
  TakeBackRequest request{despite_changes, log.RunId(), LocalDateTime(), program};
  TakeBackResult taken = TakeBack(fs, place.directory, request);
  RunResult told;
  // changed decides the outcome and taken_back only refines the wording: changed without
  // taken_back is an interrupted take-back, neither is a refusal or one that was finished before.
  told.outcome = taken.changed ? Outcome::kConverted : Outcome::kNothingChanged;
  told.outcome_text = taken.taken_back ? "zurückgenommen"
                      : taken.changed  ? "zurücknehmen unterbrochen"
                                       : "nichts geändert";
  told.status = taken.status;
  told.cause = taken.cause;
  told.held_by = taken.held_by;
  told.run_id = log.RunId();
  // Each note depends on its own field, so a refusal logs what was known by then. The name may be
  // only a planned one: it is logged too when the refusal was that it is taken.
  if (!taken.version8_name.empty())
    told.notes.push_back(
        "Version 8: " + taken.version8_name +
        (taken.version8_sha256.empty() ? "" : ", SHA-256: " + taken.version8_sha256));
  if (!taken.original_sha256.empty())
    told.notes.push_back("Original SHA-256: " + taken.original_sha256);
  if (!taken.finished_from.empty())
    told.notes.push_back("Abgeschlossen für Lauf: " + taken.finished_from);
  if (taken.comparison.verdict != Comparison::kNotPossible)
    told.notes.push_back(taken.comparison.status);
  // The line about the log's place goes into taken, since told has already been written when it is
  // known.
  taken.log_place = LogPlaceLine(log.Write(told));
  return taken;
}

}  // namespace qnl
