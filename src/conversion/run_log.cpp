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

const char* OperationText(FileOp op) {
  switch (op) {
    case FileOp::kNone:
      return "keine";
    case FileOp::kOpen:
      return "Öffnen";
    case FileOp::kCreate:
      return "Anlegen";
    case FileOp::kSize:
      return "Größe lesen";
    case FileOp::kRead:
      return "Lesen";
    case FileOp::kWrite:
      return "Schreiben";
    case FileOp::kSync:
      return "Auf Datenträger sichern (Datei)";
    case FileOp::kClose:
      return "Schließen";
    case FileOp::kErase:
      return "Löschen";
    case FileOp::kRename:
      return "Umbenennen";
    case FileOp::kSyncDirectory:
      return "Auf Datenträger sichern (Ordner)";
    case FileOp::kFreeSpace:
      return "Freien Speicherplatz abfragen";
    case FileOp::kLock:
      return "Ordner sperren";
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
  std::uint64_t size = 0;
  if (!opened.handle || opened.handle->Size(size)) return -1;
  return static_cast<std::int64_t>(size);
}

bool ReadWhole(FileHandle& file, std::string& text) {
  std::uint64_t size = 0;
  if (file.Size(size)) return false;
  text.resize(static_cast<std::size_t>(size));
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t got = 0;
    if (file.ReadAt(at, text.data() + at, text.size() - at, got) || got == 0) return false;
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

bool WriteNew(FileSystem& fs, const std::string& path, const std::string& text) {
  OpenedFile created = fs.CreateNew(path);
  if (!created.handle) return false;
  const bool written = !created.handle->WriteAt(0, text.data(), text.size());
  return !created.handle->Close() && written;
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
  if (e.error) text += "Fehler: " + DescribeFailure(e.error) + "\n";
  return text;
}

std::string DescribeFailure(const FileError& error) {
  return std::string(OperationText(error.op)) + ", Systemcode " + std::to_string(error.code) +
         ": " + SystemErrorMessage(error.code);
}

bool AppendToRunLog(FileSystem& fs, const std::string& path, const std::string& block,
                    std::size_t limit) {
  if (!fs.NameTaken(path)) return WriteNew(fs, path, LastBlocks(block, limit));
  std::string old;
  {
    OpenedFile opened = fs.OpenForReading(path);
    if (!opened.handle || !ReadWhole(*opened.handle, old)) return false;
  }
  if (!old.empty() && old.back() != '\n') old += '\n';
  if (old.size() + block.size() <= limit) {
    OpenedFile opened = fs.OpenForUpdate(path);
    if (!opened.handle) return false;
    std::uint64_t size = 0;
    if (opened.handle->Size(size)) return false;
    const std::string tail = old.size() > size ? "\n" + block : block;
    const bool written = !opened.handle->WriteAt(size, tail.data(), tail.size());
    return !opened.handle->Close() && written;
  }
  // Cut: the shorter log goes under a second name, then takes the log's. A
  // failure in between loses the old runs, never the program's work.
  const std::string cut = path + ".neu";
  if (fs.NameTaken(cut) && fs.Erase(cut)) return false;
  if (!WriteNew(fs, cut, LastBlocks(old + block, limit))) return false;
  if (fs.Erase(path)) {
    fs.Erase(cut);
    return false;
  }
  return !fs.RenameTo(cut, path);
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
