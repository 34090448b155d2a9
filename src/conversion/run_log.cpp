#include "run_log.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <utility>

#include "all_status_texts.h"
#include "data_file_names.h"
#include "path_join.h"
#include "sha256.h"
#include "status_texts.h"
#include "system_info.h"

namespace qnl {
namespace {

constexpr char kBlockStart[] = "=== ";
constexpr char kLineEnd[] = "\r\n";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// What became of the data, the original named where a failure could have moved it.
const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kConverted:
      return "konvertiert";
    case Outcome::kNothingChanged:
      return "nichts geändert";
    case Outcome::kFailedUnchanged:
      return "fehlgeschlagen, Original unverändert";
    case Outcome::kFailedRestored:
      return "fehlgeschlagen, Original wiederhergestellt";
    case Outcome::kFailedNotRestored:
      return "fehlgeschlagen, Original nicht wiederhergestellt";
  }
  return "?";
}

// The size the folder lists for a file, which a file that another program
// holds open without sharing still tells.
std::string SizeText(FileSystem& fs, const std::string& name) {
  if (!fs.NameTaken(name)) return "keine Datei";
  const FileResult<std::uint64_t> size = fs.ListedSize(name);
  return size ? status::GroupedDigits(*size) + " Bytes" : "nicht lesbar";
}

// 2.034 s as "2,03 s".
std::string SecondsText(double seconds) {
  const auto hundredths = static_cast<std::uint64_t>(std::llround(seconds * 100));
  char tail[8];
  std::snprintf(tail, sizeof tail, ",%02u s", static_cast<unsigned>(hundredths % 100));
  return status::GroupedDigits(hundredths / 100) + tail;
}

// The last bytes of a file of size bytes, at most limit of them: a log grown
// by hand or by a fault costs no more than the part that is kept.
bool ReadTail(FileHandle& file, std::uint64_t size, std::size_t limit, std::string& tail) {
  const std::uint64_t from = size > limit ? size - limit : 0;
  tail.resize(static_cast<std::size_t>(size - from));
  std::size_t at = 0;
  while (at < tail.size()) {
    std::size_t got = 0;
    if (file.ReadAt(from + at, tail.data() + at, tail.size() - at, got)) return false;
    if (got == 0) return false;
    at += got;
  }
  return true;
}

// Whether the file starts with the byte order mark, read apart from the tail:
// a log that entries without the lock grew past its limit keeps its mark
// through the next cut.
bool StartsWithMark(FileHandle& file) {
  char head[3] = {};
  std::size_t got = 0;
  return !file.ReadAt(0, head, sizeof head, got) && got == sizeof head &&
         std::string(head, sizeof head) == kByteOrderMark;
}

// The last blocks of text that fit in limit bytes; at least the last block.
// A byte order mark at its start stays there.
std::string LastBlocks(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  const std::string start = std::string("\n") + kBlockStart;
  std::size_t cut = text.find(start, text.size() - limit);
  if (cut == std::string::npos) cut = text.rfind(start);
  if (cut == std::string::npos) return text;
  return (text.starts_with(kByteOrderMark) ? kByteOrderMark : "") + text.substr(cut + 1);
}

// Writes text at offset, then closes the file; true when both succeeded.
bool WriteAndClose(FileHandle& file, std::uint64_t offset, const std::string& text) {
  const FileError written = file.WriteAt(offset, text.data(), text.size());
  const FileError closed = file.Close();
  return !written && !closed;
}

bool WriteNew(FileSystem& fs, const std::string& path, const std::string& text) {
  OpenedFile created = fs.CreateNew(path);
  if (!created) return false;
  return WriteAndClose(**created, 0, text);
}

}  // namespace

std::string NewRunId(const std::string& started) {
  // The date's eight digits, a dash, the time's six.
  std::string id;
  for (char c : started.substr(0, 19)) {
    if (c < '0' || c > '9') continue;
    if (id.size() == 8) id += '-';
    id += c;
  }
  char tail[8];
  std::snprintf(tail, sizeof tail, "-%06x",
                static_cast<unsigned>(std::random_device{}() & 0xFFFFFF));
  return id + tail;
}

std::string FormatRunLogEntry(const RunLogEntry& e) {
  const RunResult& r = e.result;
  std::string text;
  auto line = [&](const std::string& content) { text += content + kLineEnd; };
  line(kBlockStart + e.started + "  " + e.program);
  line("Lauf: " + e.run_id);
  line("Programm: " + e.program_path);
  line("System: " + e.system);
  line("Computer: " + e.computer + ", Benutzer: " + e.user + ", " + e.elevation);
  line("Ordner: " + e.directory);
  line(std::string("Ergebnis: ") + OutcomeText(r.outcome));
  line("Statuszeile: " + r.status);
  const status::StatusKey key = status::KeyOfStatus(r.status);
  line("Schlüssel: " + key.key + ", Rückgabewert " + std::to_string(key.exit_code));
  if (!r.held_by.empty()) line("Sperre: " + r.held_by);
  if (r.records_total > 0)
    line("Datensätze: " + status::GroupedDigits(r.records_done) + " von " +
         status::GroupedDigits(r.records_total));
  for (const std::string& fact : FactLines(r.facts)) line(fact);
  line(std::string(kDataFileName) + ": " + e.data_file);
  line(std::string(kBackupFileName) + ": " + e.backup_file);
  if (!r.original_sha256.empty()) line("Original SHA-256: " + r.original_sha256);
  if (!r.older_kept_as.empty())
    line("Ältere .qnb: " + r.older_kept_as +
         (e.older_kept_sha256.empty() ? "" : ", SHA-256: " + e.older_kept_sha256));
  for (const std::string& name : r.removed) line("Entfernt: " + name + " (übrig von früher)");
  line("Dauer: " + SecondsText(e.seconds));
  if (r.cause) line("Fehler: " + Describe(r.cause));
  if (!r.exception.empty()) line("Ausnahme: " + r.exception);
  if (r.unlocked) line("Ohne Ordnersperre: " + Describe(r.unlocked));
  if (!r.format_overruled.empty())
    line("Formatprüfung übergangen (--als-alt), sie ergab: " + r.format_overruled);
  return text;
}

// The log is a name the run did not make: it is opened without following a
// link, and written, cut and erased only through the handle that found it a
// plain file (file_system.h); anything else under its name, or under its
// temporary name, leaves this run without a log. A cut killed between the
// erase and the rename left the history under the temporary name alone: it
// is given back the log's name.
bool AppendToRunLog(FileSystem& fs, const std::string& path, const std::string& block, bool may_cut,
                    std::size_t limit) {
  const std::string cut = path + ".neu";
  OpenedFile opened = fs.OpenPlainForUpdate(path);
  if (!opened && KindOf(opened.error()) == FileErrorKind::kNotFound && fs.IsPlainFile(cut) &&
      !fs.RenameTo(cut, path))
    opened = fs.OpenPlainForUpdate(path);
  if (!opened) {
    if (KindOf(opened.error()) != FileErrorKind::kNotFound) return false;
    return WriteNew(fs, path, LastBlocks(block, limit));
  }
  FileHandle& log = **opened;
  const FileResult<std::uint64_t> size = log.Size();
  std::string tail;
  if (!size || !ReadTail(log, *size, limit, tail)) return false;
  const std::string appended = !tail.empty() && tail.back() != '\n' ? "\n" + block : block;
  // Without the folder's lock the entry goes at the end, in one write; the
  // next run that holds the lock cuts.
  if (!may_cut || *size + appended.size() <= limit) {
    const FileError written = log.Append(appended.data(), appended.size());
    const FileError closed = log.Close();
    return !written && !closed;
  }
  // Cut: the shorter log goes under a second name, then takes the log's. A
  // failure before the erase leaves the old log whole and no second name; a
  // kill after it leaves the history under the second name, taken back above.
  if (fs.NameTaken(cut) && fs.Erase(cut)) return false;
  const std::string mark = *size > limit && StartsWithMark(log) ? kByteOrderMark : "";
  if (!WriteNew(fs, cut, LastBlocks(mark + tail + appended, limit))) {
    if (fs.NameTaken(cut)) IgnoreFailure(fs.Erase(cut));
    return false;
  }
  // On Windows the name goes with the handle.
  const FileError erased = log.Erase();
  IgnoreFailure(log.Close());
  if (erased) {
    IgnoreFailure(fs.Erase(cut));
    return false;
  }
  return !fs.RenameTo(cut, path);
}

std::string LogPlaceLine(const LogPlace& place) {
  if (!place.elsewhere && place.written) return "";
  if (place.written) return kLogElsewhere + place.path;
  if (place.path.empty()) return kLogNowhere;
  return kLogRefusedToo + place.path;
}

RunLog::RunLog(FileSystem& fs, std::string program, std::string directory,
               std::string shown_directory, std::function<std::string()> fallback_directory)
    : fs_(fs),
      directory_(std::move(directory)),
      fallback_directory_(std::move(fallback_directory)),
      start_(std::chrono::steady_clock::now()) {
  entry_.started = LocalDateTime();
  entry_.run_id = NewRunId(entry_.started);
  entry_.program = std::move(program);
  entry_.program_path = ProgramPath();
  entry_.system = SystemVersion();
  entry_.computer = ComputerName();
  entry_.user = UserName();
  entry_.elevation = Elevation();
  entry_.directory = std::move(shown_directory);
}

bool RunLog::WriteIn(const std::string& directory, std::string block) {
  // Cut only under the folder's lock. One whose holder tells nothing is
  // another run's log being written: waited for, for at most 2 s, since an
  // entry appended to a log that is being cut would go with the old file.
  LockedDirectory locked = fs_.LockDirectory(directory);
  for (unsigned waited_ms = 0; !locked && KindOf(locked.error()) == FileErrorKind::kInUse &&
                               waited_ms < 2000 && fs_.LockHolderText(directory).empty();
       waited_ms += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    locked = fs_.LockDirectory(directory);
  }
  const std::string path = JoinPath(directory, kRunLogName);
  // A folder that refused the lock file refuses a new log too, and on
  // Windows the creation would wait 2 s for the refusal to pass.
  if (KindOf(locked.error()) == FileErrorKind::kAccessDenied && !fs_.NameTaken(path)) return false;
  if (!fs_.NameTaken(path)) block = kByteOrderMark + block;
  return AppendToRunLog(fs_, path, block, static_cast<bool>(locked));
}

// Where the data folder takes no log, for whatever reason, the block goes to
// the fallback folder under the same rules: a support call then still finds it.
LogPlace RunLog::Write(const RunResult& result) noexcept {
  LogPlace place;
  try {
    entry_.result = result;
    entry_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    entry_.data_file = SizeText(fs_, JoinPath(directory_, kDataFileName));
    entry_.backup_file = SizeText(fs_, JoinPath(directory_, kBackupFileName));
    if (!result.older_kept_as.empty())
      entry_.older_kept_sha256 = FileSha256(fs_, JoinPath(directory_, result.older_kept_as));
    const std::string block = FormatRunLogEntry(entry_);
    if (WriteIn(directory_, block)) {
      place.path = JoinPath(directory_, kRunLogName);
      place.written = true;
      return place;
    }
    place.elsewhere = true;
    const std::string fallback = fallback_directory_ ? fallback_directory_() : "";
    if (fallback.empty()) return place;
    place.path = JoinPath(fallback, kRunLogName);
    place.written = WriteIn(fallback, block);
    return place;
  } catch (...) {
    return {"", false, true};
  }
}

}  // namespace qnl
