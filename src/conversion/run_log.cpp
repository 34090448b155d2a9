#include "run_log.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "data_file_names.h"
#include "path_join.h"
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
  const auto hundredths = static_cast<std::uint64_t>(seconds * 100 + 0.5);
  char tail[8];
  std::snprintf(tail, sizeof tail, ",%02u s", static_cast<unsigned>(hundredths % 100));
  return status::GroupedDigits(hundredths / 100) + tail;
}

bool ReadWhole(FileHandle& file, std::string& text) {
  const FileResult<std::uint64_t> size = file.Size();
  if (!size) return false;
  text.resize(static_cast<std::size_t>(*size));
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t got = 0;
    if (FileError e = file.ReadAt(at, text.data() + at, text.size() - at, got)) return false;
    if (got == 0) return false;
    at += got;
  }
  return true;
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

std::string FormatRunLogEntry(const RunLogEntry& e) {
  const RunResult& r = e.result;
  std::string text;
  auto line = [&](const std::string& content) { text += content + kLineEnd; };
  line(kBlockStart + e.started + "  " + e.program);
  line("Programm: " + e.program_path);
  line("System: " + e.system);
  line("Computer: " + e.computer + ", Benutzer: " + e.user + ", " + e.elevation);
  line("Ordner: " + e.directory);
  line(std::string("Ergebnis: ") + OutcomeText(r.outcome));
  line("Statuszeile: " + r.status);
  if (r.records_total > 0)
    line("Datensätze: " + status::GroupedDigits(r.records_done) + " von " +
         status::GroupedDigits(r.records_total));
  line(std::string(kDataFileName) + ": " + e.data_file);
  line(std::string(kBackupFileName) + ": " + e.backup_file);
  line("Dauer: " + SecondsText(e.seconds));
  if (r.cause) line("Fehler: " + Describe(r.cause));
  if (!r.exception.empty()) line("Ausnahme: " + r.exception);
  if (r.unlocked) line("Ohne Ordnersperre: " + Describe(r.unlocked));
  return text;
}

bool AppendToRunLog(FileSystem& fs, const std::string& path, const std::string& block,
                    std::size_t limit) {
  if (!fs.NameTaken(path)) return WriteNew(fs, path, LastBlocks(block, limit));
  std::string old;
  {
    OpenedFile opened = fs.OpenForReading(path);
    if (!opened || !ReadWhole(**opened, old)) return false;
  }
  if (!old.empty() && old.back() != '\n') old += '\n';
  if (old.size() + block.size() <= limit) {
    OpenedFile opened = fs.OpenForUpdate(path);
    if (!opened) return false;
    const FileResult<std::uint64_t> size = (*opened)->Size();
    if (!size) return false;
    return WriteAndClose(**opened, *size, old.size() > *size ? "\n" + block : block);
  }
  // Cut: the shorter log goes under a second name, then takes the log's. A
  // failure in between loses the old runs, never the program's work.
  const std::string cut = path + ".neu";
  if (fs.NameTaken(cut)) {
    if (FileError e = fs.Erase(cut)) return false;
  }
  if (!WriteNew(fs, cut, LastBlocks(old + block, limit))) return false;
  if (FileError e = fs.Erase(path)) {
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
  entry_.program_path = ProgramPath();
  entry_.system = SystemVersion();
  entry_.computer = ComputerName();
  entry_.user = UserName();
  entry_.elevation = Elevation();
  entry_.directory = std::move(shown_directory);
}

bool RunLog::Write(const RunResult& result) noexcept {
  try {
    entry_.result = result;
    entry_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    entry_.data_file = SizeText(fs_, JoinPath(directory_, kDataFileName));
    entry_.backup_file = SizeText(fs_, JoinPath(directory_, kBackupFileName));
    const std::string path = JoinPath(directory_, kRunLogName);
    std::string block = FormatRunLogEntry(entry_);
    if (!fs_.NameTaken(path)) block = kByteOrderMark + block;
    return AppendToRunLog(fs_, path, block);
  } catch (...) {
    return false;
  }
}

}  // namespace qnl
