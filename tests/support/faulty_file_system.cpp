/*
 * Decides for a file operation whether it fails, and otherwise hands it to the native file system.
 * Opens and creations return a FaultyFile, whose calls come back to the same counters and faults,
 * so the wrapper must outlive its handles. Call with an op alone applies the faults set by
 * operation; Call with a path asks that one first and then looks at the faults set by name. An
 * injected failure of a write, sync or close can also leave its mark in the real file.
 */
#include "faulty_file_system.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qnl::testing {
namespace {

// An open file of the wrapper: its calls count and fail with the wrapper's.
class FaultyFile final : public FileHandle {
 public:
  FaultyFile(std::unique_ptr<FileHandle> real, FaultyFileSystem& fs, std::string name)
      : real_(std::move(real)), fs_(fs), name_(std::move(name)) {}

  FileError ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                   std::size_t& got) override {
    // Cleared before the fault check, so an injected failure reports no bytes read.
    got = 0;
    if (FileError error = fs_.Call(FileOp::kRead, name_)) return error;
    return real_->ReadAt(offset, buffer, size, got);
  }

  // A failing write first writes half, as a filling disk does.
  FileError WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override {
    FileError error = fs_.Call(FileOp::kWrite, name_);
    // Keeps the lowest offset written, whether or not the write fails, for LoseAWrite: writes at
    // 100, 40 and 60 leave 40.
    if (size > 0 && offset < first_written_) first_written_ = offset;
    if (!error) return real_->WriteAt(offset, buffer, size);
    // Goes straight to the real handle and so is not counted. Of 4096 bytes 2048 are written, of a
    // single byte none.
    IgnoreFailure(real_->WriteAt(offset, buffer, size / 2));
    return error;
  }

  FileError Append(const void* buffer, std::size_t size) override {
    if (FileError error = fs_.Call(FileOp::kWrite, name_)) {
      IgnoreFailure(real_->Append(buffer, size / 2));
      return error;
    }
    return real_->Append(buffer, size);
  }

  FileResult<std::uint64_t> Size() override {
    if (FileError error = fs_.Call(FileOp::kSize, name_)) return error;
    return real_->Size();
  }

  FileError Sync() override {
    if (FileError error = fs_.Call(FileOp::kSync, name_)) {
      LoseAWrite();
      return error;
    }
    return real_->Sync();
  }

  // A failing close still releases the handle, as the operating systems do.
  FileError Close() override {
    FileError error = fs_.Call(FileOp::kClose, name_);
    // Must come before the real close, because the byte is changed through the open handle.
    if (error) LoseAWrite();
    FileError closed = real_->Close();
    return error ? error : closed;
  }

  FileError Erase() override {
    // Passes no name, so a fault armed with FailOn for this file is neither hit nor counted down
    // here.
    if (FileError error = fs_.Call(FileOp::kErase)) return error;
    return real_->Erase();
  }

 private:
  // After a failed sync or close, data written may never reach the disk: the
  // first byte written through this handle changes, so that a run that went on
  // as if nothing had failed shows in the file.
  void LoseAWrite() {
    if (first_written_ == kNone) return;
    unsigned char byte = 0;
    std::size_t got = 0;
    IgnoreFailure(real_->ReadAt(first_written_, &byte, 1, got));
    byte = static_cast<unsigned char>(byte ^ 0xFF);
    // When the byte is not in the file, as after a failed one-byte write at its end, nothing is
    // read and nothing is written.
    if (got == 1) IgnoreFailure(real_->WriteAt(first_written_, &byte, 1));
  }

  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  std::unique_ptr<FileHandle> real_;
  FaultyFileSystem& fs_;
  std::string name_;
  std::uint64_t first_written_ = kNone;
};

}  // namespace

FileError FaultyFileSystem::Call(FileOp op) {
  // Failing calls count too. The count starts at 1 with the wrapper's first call, not when a fault
  // is armed, so an nth of 0 matches no call.
  std::size_t n = ++calls_[Index(op)];
  broken_ = broken_ || (op == breaking_.op && n == breaking_.nth);
  if (broken_) {
    injected_ = true;
    return {op, breaking_.code};
  }
  const Rule& rule = faults_[Index(op)];
  // With nth 3, call 3 alone fails, or calls 3, 4, 5 and so on when sticky.
  bool fail = rule.nth != 0 && (n == rule.nth || (rule.sticky && n > rule.nth));
  injected_ = injected_ || fail;
  return fail ? FileError{op, rule.code} : FileError{};
}

FileError FaultyFileSystem::Call(FileOp op, const std::string& path) {
  if (FileError error = Call(op)) return error;
  // Without a separator, npos + 1 wraps to 0 and the whole path is the name; data/a.dat gives
  // a.dat.
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  // Only the first match is used: of two faults on the same op and name, the second starts
  // counting down once the first is erased.
  auto fault = std::find_if(named_faults_.begin(), named_faults_.end(),
                            [&](const NamedFault& f) { return f.op == op && f.name == name; });
  if (fault == named_faults_.end()) return {};
  if (fault->nth > 1) {
    --fault->nth;
    return {};
  }
  // Built before the erase below, which invalidates the iterator.
  const FileError error{op, fault->code};
  injected_ = true;
  if (fault->then == Then::kEverything) {
    // From here on the other Call fails whatever comes, with the code taken from breaking_.
    broken_ = true;
    breaking_.code = fault->code;
  }
  if (fault->then != Then::kEveryLaterOne) named_faults_.erase(fault);
  return error;
}

OpenedFile FaultyFileSystem::Wrap(OpenedFile opened, const std::string& name) {
  if (!opened) return opened;
  return std::make_unique<FaultyFile>(std::move(*opened), *this, name);
}

OpenedFile FaultyFileSystem::OpenForReading(const std::string& name) {
  if (FileError error = Call(FileOp::kOpen, name)) return error;
  return Wrap(real_.OpenForReading(name), name);
}

OpenedFile FaultyFileSystem::OpenForUpdate(const std::string& name) {
  // Counted before the fault check, so an open that fails by injection is included.
  ++update_opens_;
  if (FileError error = Call(FileOp::kOpen, name)) return error;
  return Wrap(real_.OpenForUpdate(name), name);
}

OpenedFile FaultyFileSystem::OpenPlainForUpdate(const std::string& name) {
  ++update_opens_;
  if (FileError error = Call(FileOp::kOpen, name)) return error;
  return Wrap(real_.OpenPlainForUpdate(name), name);
}

OpenedFile FaultyFileSystem::CreateNew(const std::string& name) {
  // Runs before Call, so a fault the hook arms can hit this very creation.
  if (before_create) before_create(name);
  if (FileError error = Call(FileOp::kCreate, name)) return error;
  return Wrap(real_.CreateNew(name), name);
}

FileError FaultyFileSystem::CreateProbe(const std::string& name) {
  if (before_create) before_create(name);
  if (FileError error = Call(FileOp::kCreate, name)) return error;
  return real_.CreateProbe(name);
}

FileError FaultyFileSystem::Erase(const std::string& name) {
  if (FileError error = Call(FileOp::kErase, name)) return error;
  return real_.Erase(name);
}

FileError FaultyFileSystem::RenameTo(const std::string& from, const std::string& to) {
  if (before_rename) before_rename(from);
  if (FileError error = Call(FileOp::kRename, from)) return error;
  FileError error = real_.RenameTo(from, to);
  if (!error && after_rename) after_rename(from);
  return error;
}

FileError FaultyFileSystem::SyncDirectory(const std::string& directory) {
  if (FileError error = Call(FileOp::kSyncDirectory)) return error;
  return real_.SyncDirectory(directory);
}

FileResult<std::uint64_t> FaultyFileSystem::FreeSpace(const std::string& directory) {
  if (FileError error = Call(FileOp::kFreeSpace)) return error;
  return real_.FreeSpace(directory);
}

LockedDirectory FaultyFileSystem::LockDirectory(const std::string& directory) {
  if (FileError error = Call(FileOp::kLock)) return error;
  return real_.LockDirectory(directory);
}

}  // namespace qnl::testing
