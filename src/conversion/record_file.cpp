#include "record_file.h"

#include <limits>

namespace qnl {

void RecordFile::Bind(const std::string& name) {
  if (!IsOpen()) name_ = name;
}

void RecordFile::Open(std::size_t record_size, bool create) {
  Close();
  failed_ = false;
  record_size_ = record_size == 0 ? 1 : record_size;
  position_ = 0;
  handle_ = create ? fs_.CreateTruncate(name_) : fs_.OpenExisting(name_);
  if (!IsOpen()) failed_ = true;
}

void RecordFile::OpenForReading(std::size_t record_size) { Open(record_size, false); }

void RecordFile::CreateEmpty(std::size_t record_size) { Open(record_size, true); }

std::int64_t RecordFile::SizeInBytes() const { return IsOpen() ? fs_.Size(handle_) : -1; }

std::int64_t RecordFile::SizeInRecords() const {
  std::int64_t bytes = SizeInBytes();
  return bytes < 0 ? -1 : bytes / static_cast<std::int64_t>(record_size_);
}

std::int64_t RecordFile::PositionInRecords() const {
  if (!IsOpen()) return -1;
  return static_cast<std::int64_t>(position_ / record_size_);
}

std::size_t RecordFile::ReadRecords(void* buffer, std::size_t count) {
  std::int64_t whole = SizeInRecords();
  std::int64_t at = PositionInRecords();
  if (!IsOpen() || count == 0 || at >= whole) return 0;
  if (static_cast<std::uint64_t>(whole - at) < count) count = static_cast<std::size_t>(whole - at);
  std::size_t bytes = count * record_size_;
  std::int64_t got = fs_.ReadAt(handle_, position_, buffer, bytes);
  position_ += bytes;
  if (got != static_cast<std::int64_t>(bytes)) failed_ = true;
  return got < 0 ? 0 : static_cast<std::size_t>(got) / record_size_;
}

void RecordFile::SeekRecord(std::int64_t record) {
  if (!IsOpen()) return;
  if (record < 0 ||
      static_cast<std::uint64_t>(record) >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / record_size_) {
    failed_ = true;
    return;
  }
  position_ = static_cast<std::uint64_t>(record) * record_size_;
}

void RecordFile::WriteRecords(const void* buffer, std::size_t count) {
  if (!IsOpen() || count == 0) return;
  std::size_t bytes = count * record_size_;
  if (fs_.WriteAt(handle_, position_, buffer, bytes))
    position_ += bytes;
  else
    failed_ = true;
}

void RecordFile::Sync() {
  if (IsOpen() && !fs_.Sync(handle_)) failed_ = true;
}

void RecordFile::Close() {
  if (!IsOpen()) return;
  if (!fs_.Close(handle_)) failed_ = true;
  handle_ = FileSystem::kNoHandle;
}

bool RecordFile::Erase() { return !IsOpen() && fs_.Remove(name_); }

bool RecordFile::RenameTo(const std::string& new_name) {
  if (IsOpen() || !fs_.RenameNoReplace(name_, new_name)) return false;
  name_ = new_name;
  return true;
}

}  // namespace qnl
