// A file of fixed-size records with no header, trailer or separator.
//
// Operations never throw and never report: a failed open leaves the file closed,
// a failed read, write, erase or rename leaves everything as it was, and an
// operation on a closed file does nothing. Whoever needs to know asks Failed(),
// which remembers any failure since the file was last opened, or takes the
// result of Erase and RenameTo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_system.h"

namespace qnl {

class RecordFile {
 public:
  explicit RecordFile(FileSystem& fs = NativeFileSystem()) : fs_(fs) {}
  ~RecordFile() { Close(); }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  static bool FileExists(const std::string& name, FileSystem& fs = NativeFileSystem()) {
    return fs.IsFile(name);
  }

  // Binds the record file to a name; ignored while the file is open.
  void Bind(const std::string& name);
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return handle_ != FileSystem::kNoHandle; }
  bool Failed() const { return failed_; }

  // Opens the existing file for reading and writing; never creates one.
  void OpenForReading(std::size_t record_size);
  // Creates the file, or truncates an existing one to length 0.
  void CreateEmpty(std::size_t record_size);

  // Whole records in the file, or -1 when it is not open.
  std::int64_t SizeInRecords() const;
  // File length in bytes, or -1 when the file is not open.
  std::int64_t SizeInBytes() const;
  // Current record position, or -1 when the file is not open.
  std::int64_t PositionInRecords() const;
  // A trailing fragment shorter than a record never counts; true when not open.
  bool AtEnd() const { return PositionInRecords() >= SizeInRecords(); }

  // Reads one record into buffer and advances. A short read leaves the bytes it
  // got at the start of the buffer and the rest unchanged.
  void ReadRecord(void* buffer) { ReadRecords(buffer, 1); }
  // Reads up to count whole records, never past the last whole record; returns
  // how many it read. A failed read still advances, so a loop on AtEnd ends.
  std::size_t ReadRecords(void* buffer, std::size_t count);
  void SeekRecord(std::int64_t record);
  void WriteRecord(const void* buffer) { WriteRecords(buffer, 1); }
  void WriteRecords(const void* buffer, std::size_t count);
  // Flushes the data written to stable storage.
  void Sync();
  void Close();

  // Deletes the named, closed file. Returns whether it did, for a caller that asks.
  bool Erase();
  // Renames the named, closed file; fails when anything exists under the new
  // name. On success the record file is bound to the new name. Returns whether
  // it renamed, for a caller that asks.
  bool RenameTo(const std::string& new_name);

 private:
  void Open(std::size_t record_size, bool create);

  FileSystem& fs_;
  std::string name_;
  std::size_t record_size_ = 1;
  FileSystem::Handle handle_ = FileSystem::kNoHandle;
  std::uint64_t position_ = 0;  // in bytes
  bool failed_ = false;
};

}  // namespace qnl
