// Shared pieces of the robustness tests: what lies under a name, and a file
// service wrapper that lets a test act between the run's steps.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "file_system.h"
#include "scratch_directory.h"

namespace qnl::testing {

inline constexpr char kAbsent[] = "<absent>";
inline constexpr char kDirectory[] = "<directory>";

// The bytes of the file under path, or what else is there: "<absent>",
// "<directory>", "<link to TARGET>" (links are not followed).
inline std::string Describe(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path p = fs::u8path(path);
  fs::file_status status = fs::symlink_status(p, error);
  if (status.type() == fs::file_type::not_found) return kAbsent;
  if (status.type() == fs::file_type::directory) return kDirectory;
  if (status.type() == fs::file_type::symlink)
    return "<link to " + fs::read_symlink(p).string() + ">";
  return ReadBytes(path);
}

// The native file services with hooks: a test can run code before a rename,
// or let the directory sync fail.
class HookedFileSystem final : public FileSystem {
 public:
  std::function<void(const std::string& from)> before_rename;
  bool fail_directory_sync = false;

  bool IsFile(const std::string& path) override { return real_.IsFile(path); }
  bool NameTaken(const std::string& path) override { return real_.NameTaken(path); }
  bool SameFile(const std::string& a, const std::string& b) override {
    return real_.SameFile(a, b);
  }
  Handle OpenExisting(const std::string& path) override { return real_.OpenExisting(path); }
  Handle CreateTruncate(const std::string& path) override { return real_.CreateTruncate(path); }
  std::int64_t ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t size) override {
    return real_.ReadAt(file, offset, buffer, size);
  }
  bool WriteAt(Handle file, std::uint64_t offset, const void* buffer, std::size_t size) override {
    return real_.WriteAt(file, offset, buffer, size);
  }
  std::int64_t Size(Handle file) override { return real_.Size(file); }
  bool Sync(Handle file) override { return real_.Sync(file); }
  bool Close(Handle file) override { return real_.Close(file); }
  bool Remove(const std::string& path) override { return real_.Remove(path); }
  bool RenameNoReplace(const std::string& from, const std::string& to) override {
    if (before_rename) before_rename(from);
    return real_.RenameNoReplace(from, to);
  }
  bool SyncDirectory(const std::string& directory) override {
    return !fail_directory_sync && real_.SyncDirectory(directory);
  }

 private:
  FileSystem& real_ = NativeFileSystem();
};

}  // namespace qnl::testing
