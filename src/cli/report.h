// qnlconv's report over many folders, for the provider to keep: a CSV that
// Excel opens (UTF-8 with a byte order mark, ";", ISO 8601 times, plain
// digits), or the same as JSON lines. It is written under a second name and
// takes its own only at the end; each row is on the disk when its folder is
// done.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "file_system.h"

namespace qnl::cli {

struct ReportRow {
  std::string run_id, time, folder;
  std::string mode;  // "Konvertierung" or "Prüfung"
  std::string key;
  int exit_code = 0;
  std::string text;
  std::string records, tail_bytes, clamped;
  std::string data_size, data_sha256, backup_size, backup_sha256;
  std::string kept_name, kept_sha256;
  std::string system_code, cause;
  std::uint64_t milliseconds = 0;
};

class Report {
 public:
  enum class Format { kCsv, kJsonLines };
  Report(FileSystem& fs, std::string path, Format format)
      : fs_(fs), path_(std::move(path)), format_(format) {}
  // Creates the report under its second name; false when it cannot.
  bool Begin();
  // Appends the row and syncs it; false when it could not be written.
  bool Add(const ReportRow& row);
  // Gives the report its own name, replacing an earlier report of that name.
  bool Finish();
  const std::string& path() const { return path_; }

 private:
  FileSystem& fs_;
  std::string path_;
  Format format_;
  std::unique_ptr<FileHandle> file_;
  std::uint64_t size_ = 0;
};

}  // namespace qnl::cli
