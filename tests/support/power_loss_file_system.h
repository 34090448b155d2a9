// An in-memory file system that records every change of a run and what made it
// durable, and builds the states a power loss after any call may leave, after
// SQLite's crash tests.
//
// What a sync made durable survives: a file's data and size through its own
// sync, the names of a directory through a directory sync (POSIX), or through
// any file sync and every rename, which are written through (NTFS journals
// names in order and flushes its log on both). Of the rest, names survive as
// an ordered prefix, since journals commit them in order; each unsynced write
// is kept, dropped, kept with some of its 4096-byte blocks reading as zeros,
// or torn after a 512-byte sector.
// Bytes no surviving write reached read as zeros up to the file's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "directory_state.h"
#include "file_system.h"

namespace qnl::testing {

// The units an unsynced write is lost in: blocks of the cache, each of which
// may never reach the disk, and sectors, which the disk writes whole.
struct LossModel {
  static constexpr std::uint64_t kBlock = 4096;
  static constexpr std::uint64_t kSector = 512;
};

class PowerLossFileSystem final : public FileSystem {
 public:
  enum class Durability { kPosix, kWin32 };

  // Starts with files that are all durable.
  explicit PowerLossFileSystem(const FileState& files, Durability durability = Durability::kPosix);
  ~PowerLossFileSystem() override;

  // Calls made so far, on names and on handles: each is a point to cut after.
  std::size_t Calls() const { return calls_; }
  // What the files hold now.
  FileState Files() const;

  // States a power loss right after call `cut` may leave: every surviving
  // prefix of the unsynced names with all data kept and with none, and
  // `sampled` more with a fate drawn for each unsynced change from a generator
  // seeded with the cut (all names kept in three of four). Hands each state
  // whose hash is not in seen yet to check, adds the hash, and returns how
  // many it handed.
  std::size_t StatesAfterPowerLoss(std::size_t cut, std::size_t sampled,
                                   std::set<std::size_t>& seen,
                                   const std::function<void(const FileState&)>& check) const;

  // One change of a run, in the order made.
  struct Change {
    enum Kind { kCreate, kRename, kErase, kWrite, kSyncFile, kSyncNames } kind;
    std::size_t call;  // the call that made it, from 1
    std::string name, to;
    int file = 0;
    std::uint64_t offset = 0;
    std::string bytes;
  };

  bool FileExists(const std::string& name) override;
  bool NameTaken(const std::string& name) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  bool IsLink(const std::string&) override { return false; }
  bool NameAmbiguous(const std::string&) override { return false; }
  OpenedFile OpenForReading(const std::string& name) override;
  OpenedFile OpenForUpdate(const std::string& name) override { return OpenForReading(name); }
  OpenedFile CreateNew(const std::string& name) override;
  // Leaves nothing, as the real one.
  FileError CreateProbe(const std::string&) override { return {}; }
  OpenedFile OpenPlainForUpdate(const std::string& name) override { return OpenForReading(name); }
  bool IsPlainFile(const std::string& name) override { return FileExists(name); }
  FileError Erase(const std::string& name) override;
  FileError RenameTo(const std::string& from, const std::string& to) override;
  FileError SyncDirectory(const std::string& directory) override;
  FileResult<std::uint64_t> FreeSpace(const std::string& directory) override;
  // Always granted: one run at a time works on these files.
  LockedDirectory LockDirectory(const std::string& directory) override;
  std::string LockHolderText(const std::string&) override { return ""; }
  std::string VirtualStoreOf(const std::string&) override { return ""; }
  FileResult<std::uint64_t> ListedSize(const std::string& name) override;
  std::vector<std::string> NamesLike(const std::string& directory, const std::string& prefix,
                                     const std::string& suffix) override;
  bool IsReadOnly(const std::string&) override { return false; }

 private:
  friend class MemoryFile;

  std::size_t Call() { return ++calls_; }
  void Record(Change change);

  Durability durability_;
  std::size_t calls_ = 0;
  int next_file_ = 0;
  std::map<std::string, int> names_;
  std::map<int, std::string> contents_;
  std::map<std::string, int> initial_names_;
  std::map<int, std::string> initial_contents_;
  std::vector<Change> changes_;
};

}  // namespace qnl::testing
