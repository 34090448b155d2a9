#include "run_log.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "path_join.h"
#include "records.h"
#include "system_info.h"

namespace qnl {
namespace {

constexpr char kBlockStart[] = "=== ";

const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kConverted:
      return "konvertiert";
    case Outcome::kNothingChanged:
      return "nichts geändert";
    case Outcome::kFailedRestored:
      return "fehlgeschlagen, Original zurückgestellt";
    case Outcome::kFailedNotRestored:
      return "fehlgeschlagen, Original nicht zurückgestellt";
  }
  return "?";
}

std::string SizeText(std::int64_t bytes) {
  return bytes < 0 ? "keine Datei" : std::to_string(bytes) + " Bytes";
}

// The file's length, -1 when there is none to open.
std::int64_t SizeOf(FileSystem& fs, const std::string& name) {
  if (!fs.FileExists(name)) return -1;
  OpenedFile opened = fs.OpenForReading(name);
  if (!opened) return -1;
  const FileResult<std::uint64_t> size = (*opened)->Size();
  return size ? static_cast<std::int64_t>(*size) : -1;
}

// The last bytes of a file of size bytes, at most limit of them: a log grown
// by hand or by a fault costs no more than the part that is kept.
bool ReadTail(FileHandle& file, std::uint64_t size, std::size_t limit, std::string& tail) {
  const std::uint64_t from = size > limit ? size - limit : 0;
  tail.resize(static_cast<std::size_t>(size - from));
  std::size_t at = 0;
  while (at < tail.size()) {
    std::size_t got = 0;
    if (FileError e = file.ReadAt(from + at, tail.data() + at, tail.size() - at, got)) return false;
    if (got == 0) return false;
    at += got;
  }
  return true;
}

// The last blocks of text that fit in limit bytes; at least the last block.
std::string LastBlocks(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  const std::string start = std::string("\n") + kBlockStart;
  std::size_t cut = text.find(start, text.size() - limit);
  if (cut == std::string::npos) cut = text.rfind(start);
  return cut == std::string::npos ? text : text.substr(cut + 1);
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

std::string FormatRunLogEntry(const RunLogEntry& e) {
  std::string text = kBlockStart + e.started + "  " + e.program + "\n";
  text += "System: " + e.system + "\n";
  text += "Ordner: " + e.directory + "\n";
  text += std::string("Ergebnis: ") + OutcomeText(e.outcome) + "\n";
  text += "Statuszeile: " + e.status + "\n";
  if (e.records_total > 0)
    text += "Datensätze: " + std::to_string(e.records_done) + " von " +
            std::to_string(e.records_total) + "\n";
  text += std::string(kDataFileName) + ": " + SizeText(e.data_size) + "\n";
  text += std::string(kBackupFileName) + ": " + SizeText(e.backup_size) + "\n";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", e.seconds);
  text += std::string("Dauer: ") + seconds + " s\n";
  if (e.error) text += "Fehler: " + Describe(e.error) + "\n";
  return text;
}

// The log is a name the run did not make: it is opened without following a
// link, and written, cut and erased only through the handle that found it a
// plain file (file_system.h); anything else under its name, or under its
// temporary name, leaves this run without a log.
bool AppendToRunLog(FileSystem& fs, const std::string& path, const std::string& block,
                    std::size_t limit) {
  OpenedFile opened = fs.OpenPlainForUpdate(path);
  if (!opened) {
    if (KindOf(opened.error()) != FileErrorKind::kNotFound) return false;
    return WriteNew(fs, path, LastBlocks(block, limit));
  }
  FileHandle& log = **opened;
  const FileResult<std::uint64_t> size = log.Size();
  std::string tail;
  if (!size || !ReadTail(log, *size, limit, tail)) return false;
  const std::string appended = !tail.empty() && tail.back() != '\n' ? "\n" + block : block;
  if (*size + appended.size() <= limit) return WriteAndClose(log, *size, appended);
  // Cut: the shorter log goes under a second name, then takes the log's. A
  // failure in between loses the old runs, never the program's work.
  const std::string cut = path + ".neu";
  if (fs.NameTaken(cut)) {
    if (FileError e = fs.Erase(cut)) return false;
  }
  if (!WriteNew(fs, cut, LastBlocks(tail + appended, limit))) return false;
  // On Windows the name goes with the handle.
  const FileError erased = log.Erase();
  IgnoreFailure(log.Close());
  if (erased) {
    IgnoreFailure(fs.Erase(cut));
    return false;
  }
  if (FileError e = fs.RenameTo(cut, path)) return false;
  return true;
}

RunLog::RunLog(FileSystem& fs, std::string program, std::string directory,
               std::string shown_directory)
    : fs_(fs), directory_(std::move(directory)), start_(std::chrono::steady_clock::now()) {
  entry_.started = LocalDateTime();
  entry_.program = std::move(program);
  entry_.system = SystemVersion();
  entry_.directory = std::move(shown_directory);
}

bool RunLog::Write(const DataFileConversion& run, Outcome outcome,
                   const std::string& status) noexcept {
  try {
    entry_.outcome = outcome;
    entry_.status = status;
    entry_.error = run.last_error();
    entry_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    entry_.data_size = SizeOf(fs_, JoinPath(directory_, kDataFileName));
    entry_.backup_size = SizeOf(fs_, JoinPath(directory_, kBackupFileName));
    return AppendToRunLog(fs_, JoinPath(directory_, kRunLogName), FormatRunLogEntry(entry_));
  } catch (...) {
    return false;
  }
}

}  // namespace qnl
