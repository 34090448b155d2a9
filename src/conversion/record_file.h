// A file of fixed-size records with no header, trailer or separator, held open.
//
// Operations never throw and never report: a failed open leaves the file closed,
// a failed read or append leaves the bytes before it as they were, and an
// operation on a closed file does nothing. Whoever needs to know asks Failed(),
// which remembers the first failure since the file was last opened, and Error()
// for its cause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "file_system.h"

namespace qnl {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile() { Close(); }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&&) = default;
  RecordFile& operator=(RecordFile&&) = default;

  // Takes what an open of FileSystem gave, a handle or its failure; records of
  // record_size bytes, position record 0. The length is learnt here once: the
  // file grows only by this handle's appends.
  void Open(OpenedFile opened, std::size_t record_size);
  bool IsOpen() const { return handle_ != nullptr; }
  bool Failed() const { return static_cast<bool>(error_); }
  const FileError& Error() const { return error_; }

  // File length in bytes, or -1 when the file is not open.
  std::int64_t SizeInBytes() const;
  // Whole records in the file, or -1 when it is not open. A trailing fragment
  // shorter than a record never counts.
  std::int64_t SizeInRecords() const;

  // Reads up to count whole records from the position on, never past the last
  // whole record; returns how many it read, 0 at the end and when not open. A
  // failed read still advances past the records it asked for. A short read
  // leaves the bytes it got at the start of the buffer.
  std::size_t ReadRecords(void* buffer, std::size_t count);
  // Reads up to size bytes at offset, whatever the record size, and leaves the
  // record position alone; returns the bytes read, fewer only at the end.
  std::size_t ReadBytesAt(std::uint64_t offset, void* buffer, std::size_t size);
  // Back to record 0.
  void Rewind();
  // Writes count records at the end of the file.
  void AppendRecords(const void* buffer, std::size_t count);
  // Flushes the data written to stable storage.
  void Sync();
  void Close();

 private:
  void Fail(const FileError& error);

  std::unique_ptr<FileHandle> handle_;
  std::size_t record_size_ = 1;
  std::uint64_t size_ = 0;      // in bytes
  std::uint64_t position_ = 0;  // in bytes
  FileError error_;
};

}  // namespace qnl
