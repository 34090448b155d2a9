#include "faulty_file_system.h"

namespace qnl::testing {

bool FaultyFileSystem::Fails(FileOp op) {
  std::size_t n = ++calls_[static_cast<std::size_t>(op)];
  const Rule& rule = faults_[static_cast<std::size_t>(op)];
  bool fail = rule.nth != 0 && (n == rule.nth || (rule.sticky && n > rule.nth));
  injected_ = injected_ || fail;
  return fail;
}

bool FaultyFileSystem::IsFile(const std::string& path) { return real_.IsFile(path); }

bool FaultyFileSystem::NameTaken(const std::string& path) { return real_.NameTaken(path); }

bool FaultyFileSystem::SameFile(const std::string& a, const std::string& b) {
  return real_.SameFile(a, b);
}

FileSystem::Handle FaultyFileSystem::OpenExisting(const std::string& path) {
  return Fails(FileOp::kOpen) ? kNoHandle : real_.OpenExisting(path);
}

FileSystem::Handle FaultyFileSystem::CreateTruncate(const std::string& path) {
  return Fails(FileOp::kCreate) ? kNoHandle : real_.CreateTruncate(path);
}

std::int64_t FaultyFileSystem::ReadAt(Handle file, std::uint64_t offset, void* buffer,
                                      std::size_t size) {
  return Fails(FileOp::kRead) ? -1 : real_.ReadAt(file, offset, buffer, size);
}

// A failing write first writes half, as a filling disk does.
bool FaultyFileSystem::WriteAt(Handle file, std::uint64_t offset, const void* buffer,
                               std::size_t size) {
  if (!Fails(FileOp::kWrite)) return real_.WriteAt(file, offset, buffer, size);
  real_.WriteAt(file, offset, buffer, size / 2);
  return false;
}

std::int64_t FaultyFileSystem::Size(Handle file) { return real_.Size(file); }

bool FaultyFileSystem::Sync(Handle file) { return !Fails(FileOp::kSync) && real_.Sync(file); }

// A failing close still releases the handle, as the operating systems do.
bool FaultyFileSystem::Close(Handle file) {
  bool closed = real_.Close(file);
  return !Fails(FileOp::kClose) && closed;
}

bool FaultyFileSystem::Remove(const std::string& path) {
  return !Fails(FileOp::kRemove) && real_.Remove(path);
}

bool FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  return !Fails(FileOp::kRename) && real_.RenameNoReplace(from, to);
}

bool FaultyFileSystem::SyncDirectory(const std::string& directory) {
  return real_.SyncDirectory(directory);
}

}  // namespace qnl::testing
