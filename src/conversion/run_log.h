// The record for support: every run appends a short block to
// quirnel-konverter.log in its data folder, or where that takes no log, to the
// same log in a folder of the user's own (fallback_log_folder.h). The log keeps
// only the last runs, and a log that cannot be written changes nothing about
// the run.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "file_system.h"
#include "run_result.h"

namespace qnl {

inline constexpr char kRunLogName[] = "quirnel-konverter.log";
// The log is cut to its last blocks that fit in this many bytes.
inline constexpr std::size_t kRunLogLimit = 64 * 1024;

// What one block says. Its lines end in CR LF, as Notepad of every Windows
// wants them.
struct RunLogEntry {
  std::string started;       // local date and time with the offset from UTC
  std::string run_id;        // "20261215-140752-3fa9c1": matches a batch's report to this block
  std::string program;       // name and version
  std::string program_path;  // the program's file
  std::string system;        // the operating system's name, width and version
  std::string computer, user, elevation;
  std::string directory;  // the folder, as the user would look for it
  RunResult result;
  // After the run: "2.208 Bytes", "keine Datei", or "nicht lesbar" for a name
  // whose size the system would not tell.
  std::string data_file = "keine Datei", backup_file = "keine Datei";
  std::string older_kept_sha256;  // of result.older_kept_as, where it could be read
  double seconds = 0;
};

std::string FormatRunLogEntry(const RunLogEntry& entry);

// "20261215-140752-3fa9c1" from "2026-12-15 14:07:52 +01:00" (LocalDateTime):
// the local time, which sorts, and a random tail, which tells two runs of one
// second apart.
std::string NewRunId(const std::string& started);

// Appends block to the log at path and, where may_cut says that this process
// holds the folder's lock, drops the oldest blocks while the whole would be
// longer than limit. False when the log could not be written.
bool AppendToRunLog(FileSystem& fs, const std::string& path, const std::string& block,
                    bool may_cut = true, std::size_t limit = kRunLogLimit);

// Where a run's block went: the log in its data folder, the fallback log, or
// none; then path names the fallback log that refused it, or is "" where there
// was none to try.
struct LogPlace {
  std::string path;
  bool written = false;
  bool elsewhere = false;  // not to the data folder's log
};

// What the front ends say of a block that did not go to the data folder's
// log, "" for one that did.
inline constexpr char kLogElsewhere[] = "Protokoll: im Datenordner nicht möglich, steht in ";
inline constexpr char kLogRefusedToo[] =
    "Protokoll: nicht geschrieben, weder im Datenordner noch in ";
inline constexpr char kLogNowhere[] =
    "Protokoll: nicht geschrieben, weder im Datenordner noch anderswo";
std::string LogPlaceLine(const LogPlace& place);

// One run's record: made before the run, written after it.
class RunLog {
 public:
  // fallback_directory, where given, names (and makes) the folder for the log
  // when the data folder takes none; it is asked only then.
  RunLog(FileSystem& fs, std::string program, std::string directory, std::string shown_directory,
         std::function<std::string()> fallback_directory = {});
  // Writes the block; a log it creates starts with a UTF-8 byte order mark.
  // Never throws.
  LogPlace Write(const RunResult& result) noexcept;
  const std::string& RunId() const { return entry_.run_id; }

 private:
  // Appends block to the log in directory, cut there under its lock.
  bool WriteIn(const std::string& directory, std::string block);

  FileSystem& fs_;
  std::string directory_;
  std::function<std::string()> fallback_directory_;
  RunLogEntry entry_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace qnl
