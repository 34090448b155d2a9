// The record for support: every run appends a short block to
// quirnel-konverter.log in its data folder, when it can write there. The log
// keeps only the last runs, and a log that cannot be written changes nothing
// about the run.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion.h"
#include "file_system.h"

namespace qnl {

inline constexpr char kRunLogName[] = "quirnel-konverter.log";
// The log is cut to its last blocks that fit in this many bytes.
inline constexpr std::size_t kRunLogLimit = 64 * 1024;

// What one block says.
struct RunLogEntry {
  std::string started;    // local date and time
  std::string program;    // name and version
  std::string system;     // the operating system's version
  std::string directory;  // the folder, as the user would look for it
  Outcome outcome = Outcome::kNothingChanged;
  std::string status;
  std::uint64_t records_done = 0, records_total = 0;
  std::int64_t data_size = -1, backup_size = -1;  // after the run; -1: no such file
  double seconds = 0;
  FileError error;  // the failure that decided the outcome, if the system reported one
};

std::string FormatRunLogEntry(const RunLogEntry& entry);

// Appends block to the log at path, dropping the oldest blocks while the whole
// would be longer than limit. False when the log could not be written.
bool AppendToRunLog(FileSystem& fs, const std::string& path, const std::string& block,
                    std::size_t limit = kRunLogLimit);

// One run's record: made before the run, told its progress, written after it.
class RunLog {
 public:
  RunLog(FileSystem& fs, std::string program, std::string directory, std::string shown_directory);
  void Progress(std::uint64_t done, std::uint64_t total) {
    entry_.records_done = done;
    entry_.records_total = total;
  }
  // Writes the block; false when the log could not be written. Never throws.
  bool Write(const DataFileConversion& run, Outcome outcome, const std::string& status) noexcept;

 private:
  FileSystem& fs_;
  std::string directory_;
  RunLogEntry entry_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace qnl
