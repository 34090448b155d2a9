// Wraps the native file services and fails chosen calls: the Nth call of one
// operation, once or from then on. Counts every operation, so a test can first
// count a clean run and then fail each call of it in turn.
#pragma once

#include <array>
#include <cstddef>

#include "file_system.h"

namespace qnl::testing {

enum class FileOp { kOpen, kCreate, kRead, kWrite, kSync, kClose, kRemove, kRename, kCount };

class FaultyFileSystem final : public FileSystem {
 public:
  // Fails call number `nth` (counted from 1) of op; with `sticky`, every later
  // call of op fails too. Faults add up, one per operation.
  void FailAt(FileOp op, std::size_t nth, bool sticky = false) {
    faults_[static_cast<std::size_t>(op)] = {nth, sticky};
  }
  std::size_t Calls(FileOp op) const { return calls_[static_cast<std::size_t>(op)]; }
  bool Injected() const { return injected_; }

  bool IsFile(const std::string& path) override;
  bool NameTaken(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  Handle OpenExisting(const std::string& path) override;
  Handle CreateTruncate(const std::string& path) override;
  std::int64_t ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t size) override;
  bool WriteAt(Handle file, std::uint64_t offset, const void* buffer, std::size_t size) override;
  std::int64_t Size(Handle file) override;
  bool Sync(Handle file) override;
  bool Close(Handle file) override;
  bool Remove(const std::string& path) override;
  bool RenameNoReplace(const std::string& from, const std::string& to) override;
  bool SyncDirectory(const std::string& directory) override;

 private:
  bool Fails(FileOp op);

  FileSystem& real_ = NativeFileSystem();
  std::array<std::size_t, static_cast<std::size_t>(FileOp::kCount)> calls_{};
  struct Rule {
    std::size_t nth = 0;  // 0: never
    bool sticky = false;
  };
  std::array<Rule, static_cast<std::size_t>(FileOp::kCount)> faults_{};
  bool injected_ = false;
};

}  // namespace qnl::testing
