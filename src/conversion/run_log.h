// The record for support: every run appends a short block to
// quirnel-konverter.log in its data folder, when it can write there. The log
// keeps only the last runs, and a log that cannot be written changes nothing
// about the run.
#pragma once

#include <chrono>
#include <cstddef>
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

// One run's record: made before the run, written after it.
class RunLog {
 public:
  RunLog(FileSystem& fs, std::string program, std::string directory, std::string shown_directory);
  // Writes the block; a log it creates starts with a UTF-8 byte order mark.
  // False when the log could not be written. Never throws.
  bool Write(const RunResult& result) noexcept;
  const std::string& RunId() const { return entry_.run_id; }

 private:
  FileSystem& fs_;
  std::string directory_;
  RunLogEntry entry_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace qnl
