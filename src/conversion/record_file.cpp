/*
 * Reads and appends fixed-size records through one handle, keeping the length and read position
 * here and passing explicit offsets down. Open resets both, and later failures go through Fail,
 * which keeps the first. Appends go to size_ and leave position_ alone, so they do not disturb
 * reading.
 */
#include "record_file.h"

#include <utility>

namespace qnl {

void RecordFile::Fail(const FileError& error) {
  if (!error_) error_ = error;
}

void RecordFile::Open(OpenedFile opened, std::size_t record_size) {
  Close();
  // Assigned after Close, so a failure in closing the previous file does not count against the new
  // one.
  error_ = opened.error();
  record_size_ = record_size == 0 ? 1 : record_size;
  position_ = 0;
  size_ = 0;
  if (!opened) return;
  const FileResult<std::uint64_t> size = (*opened)->Size();
  if (!size) {
    error_ = size.error();
    return;  // the handle closes as it goes
  }
  size_ = *size;
  handle_ = std::move(*opened);
}

std::int64_t RecordFile::SizeInBytes() const {
  return IsOpen() ? static_cast<std::int64_t>(size_) : -1;
}

std::int64_t RecordFile::SizeInRecords() const {
  return IsOpen() ? static_cast<std::int64_t>(size_ / record_size_) : -1;
}

std::size_t RecordFile::ReadRecords(void* buffer, std::size_t count) {
  if (!IsOpen() || position_ >= size_) return 0;
  // Drops a trailing fragment: 400 bytes of 184-byte records at position 184 leave 216 bytes,
  // which is 1 record.
  const std::uint64_t left = (size_ - position_) / record_size_;
  if (left < count) count = static_cast<std::size_t>(left);
  if (count == 0) return 0;
  const std::size_t bytes = count * record_size_;
  std::size_t got = 0;
  FileError error = handle_->ReadAt(position_, buffer, bytes, got);
  position_ += bytes;
  if (error) Fail(error);
  if (!error && got != bytes) Fail({FileOp::kRead, 0});  // shorter than when opened
  return got / record_size_;
}

std::size_t RecordFile::ReadBytesAt(std::uint64_t offset, void* buffer, std::size_t size) {
  if (!IsOpen() || size == 0) return 0;
  std::size_t got = 0;
  if (FileError error = handle_->ReadAt(offset, buffer, size, got)) Fail(error);
  return got;
}

void RecordFile::Rewind() { position_ = 0; }

void RecordFile::AppendRecords(const void* buffer, std::size_t count) {
  if (!IsOpen() || count == 0) return;
  const std::size_t bytes = count * record_size_;
  // size_ grows only on success, so the append after a failed one starts at the same offset again.
  if (FileError error = handle_->WriteAt(size_, buffer, bytes))
    Fail(error);
  else
    size_ += bytes;
}

void RecordFile::Sync() {
  if (!IsOpen()) return;
  if (FileError error = handle_->Sync()) Fail(error);
}

void RecordFile::Close() {
  if (!IsOpen()) return;
  if (FileError error = handle_->Close()) Fail(error);
  handle_.reset();
}

}  // namespace qnl
