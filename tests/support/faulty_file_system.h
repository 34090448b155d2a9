// Wraps the native file services and fails chosen calls: the Nth call of one
// operation, once or from then on, or a call on a file named, with an
// operating-system error code. Counts every operation that can fail, so a test
// can first count a clean run and then fail each call of it in turn. A test can
// also act right before a rename or a creation, and arm a fault at that moment.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"
#include "os_errors.h"

namespace qnl::testing {

inline constexpr std::size_t kFileOps = static_cast<std::size_t>(FileOp::kLock) + 1;

class FaultyFileSystem final : public FileSystem {
 public:
  // Fails call number `nth` (counted from 1) of op with code; with `sticky`,
  // every later call of op fails too. Faults add up, one per operation.
  void FailAt(FileOp op, std::size_t nth, bool sticky = false, int code = kPlain) {
    faults_[Index(op)] = {nth, sticky, code};
  }
  // Fails call number `nth` of op and every file call after it, of any
  // operation: the disk went away.
  void FailEverythingFrom(FileOp op, std::size_t nth, int code = kPlain) {
    breaking_ = {op, nth, code};
  }
  // What fails besides the call FailOn names.
  enum class Then {
    kOnlyThis,
    kEveryLaterOne,  // every later call of op on the name
    kEverything,     // every file call after it, of any operation: the disk went away
  };
  // Fails the nth next call of op on the file called name, in whatever
  // directory, with code: an open, creation, erasure or rename of the name, or
  // a read, write, size, sync or close through a handle opened under it. Such
  // calls are counted all the same.
  void FailOn(FileOp op, std::string name, int code = kPlain, std::size_t nth = 1,
              Then then = Then::kOnlyThis) {
    named_faults_.push_back({op, std::move(name), code, nth, then});
  }
  std::size_t Calls(FileOp op) const { return calls_[Index(op)]; }
  bool Injected() const { return injected_; }
  // Opens for update among the kOpen calls: the opens that may write.
  std::size_t UpdateOpens() const { return update_opens_; }

  // Run before every rename, with the name to be renamed, and after every rename
  // that succeeded, with the name it left.
  std::function<void(const std::string&from)> before_rename, after_rename;
  // Run before every creation, with the name to be created.
  std::function<void(const std::string& name)> before_create;

  bool FileExists(const std::string& name) override { return real_.FileExists(name); }
  bool NameTaken(const std::string& name) override { return real_.NameTaken(name); }
  bool SameFile(const std::string& a, const std::string& b) override {
    return real_.SameFile(a, b);
  }
  bool IsLink(const std::string& name) override { return real_.IsLink(name); }
  bool NameAmbiguous(const std::string& name) override { return real_.NameAmbiguous(name); }
  OpenedFile OpenForReading(const std::string& name) override;
  OpenedFile OpenForUpdate(const std::string& name) override;
  OpenedFile CreateNew(const std::string& name) override;
  FileError CreateProbe(const std::string& name) override;
  OpenedFile OpenPlainForUpdate(const std::string& name) override;
  bool IsPlainFile(const std::string& name) override { return real_.IsPlainFile(name); }
  FileError Erase(const std::string& name) override;
  FileError RenameTo(const std::string& from, const std::string& to) override;
  FileError SyncDirectory(const std::string& directory) override;
  FileResult<std::uint64_t> FreeSpace(const std::string& directory) override;
  LockedDirectory LockDirectory(const std::string& directory) override;
  std::string LockHolderText(const std::string& directory) override {
    return real_.LockHolderText(directory);
  }
  std::string VirtualStoreOf(const std::string& directory) override {
    return real_.VirtualStoreOf(directory);
  }
  FileResult<std::uint64_t> ListedSize(const std::string& name) override {
    return real_.ListedSize(name);
  }
  std::vector<std::string> NamesLike(const std::string& directory, const std::string& prefix,
                                     const std::string& suffix) override {
    return real_.NamesLike(directory, prefix, suffix);
  }
  bool IsReadOnly(const std::string& name) override { return real_.IsReadOnly(name); }

  // Counts a call of op; the injected failure, or success.
  FileError Call(FileOp op);
  // The same for a call on the file at path.
  FileError Call(FileOp op, const std::string& path);

 private:
  static std::size_t Index(FileOp op) { return static_cast<std::size_t>(op); }
  OpenedFile Wrap(OpenedFile opened, const std::string& name);

  FileSystem& real_ = NativeFileSystem();
  std::array<std::size_t, kFileOps> calls_{};
  struct Rule {
    std::size_t nth = 0;  // 0: never
    bool sticky = false;
    int code = 0;
  };
  std::array<Rule, kFileOps> faults_{};
  struct NamedFault {
    FileOp op;
    std::string name;
    int code;
    std::size_t nth;  // counts down to the call that fails
    Then then;
  };
  std::vector<NamedFault> named_faults_;
  struct Breaking {
    FileOp op = FileOp::kNone;
    std::size_t nth = 0;
    int code = 0;
  } breaking_;
  bool broken_ = false;
  bool injected_ = false;
  std::size_t update_opens_ = 0;
};

}  // namespace qnl::testing
