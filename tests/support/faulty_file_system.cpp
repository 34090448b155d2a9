#include "faulty_file_system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <memory>
#include <utility>

namespace qnl::testing {
namespace {

// An open file of the wrapper: its calls count and fail with the wrapper's.
class FaultyFile final : public FileHandle {
 public:
  FaultyFile(std::unique_ptr<FileHandle> real, FaultyFileSystem& fs)
      : real_(std::move(real)), fs_(fs) {}

  FileError ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                   std::size_t& got) override {
    got = 0;
    if (FileError error = fs_.Call(FileOp::kRead)) return error;
    return real_->ReadAt(offset, buffer, size, got);
  }

  // A failing write first writes half, as a filling disk does.
  FileError WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override {
    FileError error = fs_.Call(FileOp::kWrite);
    if (!error) return real_->WriteAt(offset, buffer, size);
    real_->WriteAt(offset, buffer, size / 2);
    return error;
  }

  FileError Size(std::uint64_t& size) override {
    if (FileError error = fs_.Call(FileOp::kSize)) return error;
    return real_->Size(size);
  }

  FileError Sync() override {
    if (FileError error = fs_.Call(FileOp::kSync)) return error;
    return real_->Sync();
  }

  // A failing close still releases the handle, as the operating systems do.
  FileError Close() override {
    FileError closed = real_->Close();
    FileError error = fs_.Call(FileOp::kClose);
    return error ? error : closed;
  }

 private:
  std::unique_ptr<FileHandle> real_;
  FaultyFileSystem& fs_;
};

}  // namespace

int IoErrorCode() {
#ifdef _WIN32
  return ERROR_GEN_FAILURE;
#else
  return EIO;
#endif
}

FileError FaultyFileSystem::Call(FileOp op) {
  std::size_t n = ++calls_[Index(op)];
  const Rule& rule = faults_[Index(op)];
  bool fail = rule.nth != 0 && (n == rule.nth || (rule.sticky && n > rule.nth));
  injected_ = injected_ || fail;
  return fail ? FileError{op, rule.code} : FileError{};
}

OpenedFile FaultyFileSystem::Wrap(OpenedFile opened) {
  if (opened.handle) opened.handle = std::make_unique<FaultyFile>(std::move(opened.handle), *this);
  return opened;
}

OpenedFile FaultyFileSystem::OpenForReading(const std::string& name) {
  if (FileError error = Call(FileOp::kOpen)) return {nullptr, error};
  return Wrap(real_.OpenForReading(name));
}

OpenedFile FaultyFileSystem::OpenForUpdate(const std::string& name) {
  ++update_opens_;
  if (FileError error = Call(FileOp::kOpen)) return {nullptr, error};
  return Wrap(real_.OpenForUpdate(name));
}

OpenedFile FaultyFileSystem::CreateEmpty(const std::string& name) {
  if (FileError error = Call(FileOp::kCreate)) return {nullptr, error};
  return Wrap(real_.CreateEmpty(name));
}

FileError FaultyFileSystem::Erase(const std::string& name) {
  if (FileError error = Call(FileOp::kErase)) return error;
  return real_.Erase(name);
}

FileError FaultyFileSystem::RenameTo(const std::string& from, const std::string& to) {
  if (before_rename) before_rename(from);
  if (FileError error = Call(FileOp::kRename)) return error;
  return real_.RenameTo(from, to);
}

FileError FaultyFileSystem::SyncDirectory(const std::string& directory) {
  if (FileError error = Call(FileOp::kSyncDirectory)) return error;
  return real_.SyncDirectory(directory);
}

FileError FaultyFileSystem::FreeSpace(const std::string& directory, std::uint64_t& bytes) {
  if (FileError error = Call(FileOp::kFreeSpace)) return error;
  return real_.FreeSpace(directory, bytes);
}

LockedDirectory FaultyFileSystem::LockDirectory(const std::string& directory) {
  if (FileError error = Call(FileOp::kLock)) return {nullptr, error};
  return real_.LockDirectory(directory);
}

}  // namespace qnl::testing
