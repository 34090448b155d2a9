/*
 * Keeps files in memory, logs each change with the number of its call, and works out what a power
 * loss after a chosen call could leave behind. Names map to file numbers and numbers to bytes, so
 * names and data can be lost separately. Record applies a change to the current view and appends
 * it to the log. StatesAfterPowerLoss replays the log from the initial files up to the cut, parts
 * what was durable from what was pending, and passes each new combination to a check.
 */
#include "power_loss_file_system.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "os_errors.h"
#include "path_join.h"

namespace qnl::testing {

// Refers to its file by number, so a rename or an erasure of the name does not disturb an open
// handle. The file system must outlive it.
class MemoryFile final : public FileHandle {
 public:
  MemoryFile(PowerLossFileSystem& fs, int file) : fs_(fs), file_(file) {}

  FileError ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                   std::size_t& got) override {
    fs_.Call();
    got = 0;
    if (closed_) return {FileOp::kRead, kNotFound};
    const std::string& bytes = fs_.contents_[file_];
    // A read that crosses the end is cut short: at offset 8 of a 10-byte file, 4 wanted bytes give
    // 2.
    if (offset < bytes.size()) got = std::min<std::size_t>(size, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, got);
    return {};
  }
  FileError WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override {
    const std::size_t call = fs_.Call();
    if (closed_) return {FileOp::kWrite, kNotFound};
    // The log needs its own copy, since the replay reads it long after the caller may have reused
    // the buffer.
    std::string data(static_cast<const char*>(buffer), size);
    fs_.Record({PowerLossFileSystem::Change::kWrite, call, "", "", file_, offset, data});
    return {};
  }
  FileError Append(const void* buffer, std::size_t size) override {
    // WriteAt does the counting, so an append is one call.
    return WriteAt(fs_.contents_[file_].size(), buffer, size);
  }
  FileResult<std::uint64_t> Size() override {
    fs_.Call();
    return fs_.contents_[file_].size();
  }
  FileError Sync() override {
    const std::size_t call = fs_.Call();
    // Changes no bytes in the current view; the entry only tells the replay which writes became
    // durable.
    fs_.Record({PowerLossFileSystem::Change::kSyncFile, call, "", "", file_, 0, ""});
    return {};
  }
  FileError Close() override {
    fs_.Call();
    // Logs nothing: closing a file does not make its writes durable.
    closed_ = true;
    return {};
  }

 private:
  PowerLossFileSystem& fs_;
  int file_;
  bool closed_ = false;
};

namespace {

using Change = PowerLossFileSystem::Change;

enum class Fate { kKept, kDropped, kZeroed, kSomeBlocksZeroed, kTorn };
// Must match the number of fates, because a random number below it is cast to Fate.
constexpr int kFates = 5;

using Names = std::map<std::string, int>;
using Contents = std::map<int, std::string>;

void ApplyName(Names& names, const Change& change) {
  switch (change.kind) {
    case Change::kCreate:
      names[change.name] = change.file;
      break;
    case Change::kRename:
      // Without this check, operator[] would enter a missing source as file 0.
      if (names.count(change.name) != 0 && names.count(change.to) == 0) {
        names[change.to] = names[change.name];
        names.erase(change.name);
      }
      break;
    case Change::kErase:
      names.erase(change.name);
      break;
    default:
      break;
  }
}

// Applies a write as its fate says; random decides the details.
void ApplyData(std::string& bytes, const Change& change, Fate fate, std::mt19937& random) {
  constexpr std::uint64_t kBlock = LossModel::kBlock, kSector = LossModel::kSector;
  const std::uint64_t begin = change.offset, end = begin + change.bytes.size();
  auto copy = [&](std::uint64_t from, std::uint64_t to, bool zero) {
    // Even a zeroed write lengthens the file; only a dropped one leaves the size alone.
    if (bytes.size() < to) bytes.resize(to, '\0');
    for (std::uint64_t at = from; at < to; ++at) bytes[at] = zero ? '\0' : change.bytes[at - begin];
  };
  switch (fate) {
    case Fate::kKept:
      copy(begin, end, false);
      break;
    case Fate::kDropped:
      break;
    case Fate::kZeroed:
      copy(begin, end, true);
      break;
    case Fate::kSomeBlocksZeroed:
      // Blocks are counted from the start of the file, not of the write. Were kBlock 4096, a write
      // from 1000 to 9000 would be split at 4096 and 8192, each part kept or zeroed by its own
      // draw.
      for (std::uint64_t block = begin / kBlock * kBlock; block < end; block += kBlock)
        copy(std::max(block, begin), std::min(block + kBlock, end), random() % 2 == 0);
      break;
    case Fate::kTorn: {
      // The write stops at a sector boundary inside it. Were kSector 512, a write from 100 to 1500
      // would have first = 512 and sectors = 2, and would stop at 512 or 1024. One that does not
      // go beyond its first sector has no boundary inside and is lost whole.
      const std::uint64_t first = (begin / kSector + 1) * kSector;
      const std::uint64_t sectors = end > first ? (end - first + kSector - 1) / kSector : 0;
      const std::uint64_t tear = sectors == 0 ? begin : first + kSector * (random() % sectors);
      copy(begin, std::min(tear, end), false);
      break;
    }
  }
}

}  // namespace

PowerLossFileSystem::PowerLossFileSystem(const FileState& files, Durability durability)
    : durability_(durability) {
  for (const auto& [name, bytes] : files) {
    names_[name] = ++next_file_;
    contents_[next_file_] = bytes;
  }
  // The files given count as durable from the start, since every replay begins with these copies.
  initial_names_ = names_;
  initial_contents_ = contents_;
}

PowerLossFileSystem::~PowerLossFileSystem() = default;

void PowerLossFileSystem::Record(Change change) {
  switch (change.kind) {
    case Change::kCreate:
      names_[change.name] = change.file;
      contents_[change.file].clear();
      break;
    case Change::kRename:
    case Change::kErase:
      ApplyName(names_, change);
      break;
    case Change::kWrite: {
      std::string& bytes = contents_[change.file];
      // A write beyond the end fills the hole with zeros: 4 bytes at offset 10 of a 6-byte file
      // make it 14 bytes long, with 6 to 9 zero.
      if (bytes.size() < change.offset + change.bytes.size())
        bytes.resize(change.offset + change.bytes.size(), '\0');
      std::memcpy(bytes.data() + change.offset, change.bytes.data(), change.bytes.size());
      break;
    }
    default:
      break;
  }
  // Moved only after the switch, which still reads the change.
  changes_.push_back(std::move(change));
}

FileState PowerLossFileSystem::Files() const {
  FileState files;
  // Goes by names, so the bytes of an erased file, which stay in contents_, do not appear.
  for (const auto& [name, file] : names_) files[name] = contents_.at(file);
  return files;
}

// Changes made by calls up to and including cut have happened. The caller can pass the same seen
// for several cuts, so that a state already checked is not checked again; the result counts the
// new ones.
std::size_t PowerLossFileSystem::StatesAfterPowerLoss(
    std::size_t cut, std::size_t sampled, std::set<std::size_t>& seen,
    const std::function<void(const FileState&)>& check) const {
  // What was durable at the cut, and what was not yet.
  Names names = initial_names_;
  Contents durable = initial_contents_;
  std::vector<const Change*> pending_names;
  std::map<int, std::vector<const Change*>> pending_data;
  auto sync_names = [&] {
    for (const Change* change : pending_names) ApplyName(names, *change);
    pending_names.clear();
  };
  // Only satisfies ApplyData's signature: a kept write draws nothing.
  std::mt19937 unused;
  for (const Change& change : changes_) {
    // Relies on the log being in ascending order of calls.
    if (change.call > cut) break;
    switch (change.kind) {
      case Change::kCreate:
      case Change::kErase:
        pending_names.push_back(&change);
        break;
      case Change::kRename:
        pending_names.push_back(&change);
        // Under kWin32 a rename makes itself and all name changes before it durable, as a file
        // sync does below; under kPosix only a directory sync does.
        if (durability_ == Durability::kWin32) sync_names();
        break;
      case Change::kWrite:
        pending_data[change.file].push_back(&change);
        break;
      case Change::kSyncFile:
        // Data becomes durable by file number, even while the file's name is still pending.
        for (const Change* data : pending_data[change.file])
          ApplyData(durable[change.file], *data, Fate::kKept, unused);
        pending_data.erase(change.file);
        if (durability_ == Durability::kWin32) sync_names();
        break;
      case Change::kSyncNames:
        if (durability_ == Durability::kPosix) sync_names();
        break;
    }
  }

  const std::size_t seen_before = seen.size();
  // Seeded with the cut, so a failing state comes up again when the same cut is run again.
  std::mt19937 random(static_cast<unsigned>(cut));
  auto add = [&](std::size_t kept_names, const std::function<Fate()>& fate) {
    Names after = names;
    // Name changes survive as a prefix of their order: of a creation and a later rename, the
    // rename is never kept alone.
    for (std::size_t i = 0; i < kept_names; ++i) ApplyName(after, *pending_names[i]);
    Contents contents = durable;
    for (const auto& [file, changes] : pending_data)
      for (const Change* change : changes) ApplyData(contents[file], *change, fate(), random);
    FileState state;
    // A surviving name whose writes were all dropped shows its last durable bytes, or an empty
    // file if it had none.
    for (const auto& [name, file] : after) state[name] = contents[file];
    std::size_t hash = 0;
    for (const auto& [name, bytes] : state)
      hash = hash * 31 + std::hash<std::string>()(name) * 7 + std::hash<std::string>()(bytes);
    if (seen.insert(hash).second) check(state);
  };
  // Three pending name changes give four prefixes, each with all pending data kept and with all of
  // it dropped; repeats are filtered out by seen.
  for (std::size_t kept = 0; kept <= pending_names.size(); ++kept) {
    add(kept, [] { return Fate::kKept; });
    add(kept, [] { return Fate::kDropped; });
  }
  // Without unsynced data the fixed states are all there are.
  for (std::size_t i = 0; i < (pending_data.empty() ? 0 : sampled); ++i) {
    // Mostly all names kept: without its name, a file's data does not matter.
    std::size_t kept =
        random() % 4 == 0 ? random() % (pending_names.size() + 1) : pending_names.size();
    // Each pending write gets its own draw, so one may be kept whole and the next one torn.
    add(kept, [&] { return static_cast<Fate>(random() % kFates); });
  }
  return seen.size() - seen_before;
}

bool PowerLossFileSystem::FileExists(const std::string& name) {
  // Questions take a call number too, though they log no change.
  Call();
  return names_.count(name) != 0;
}

bool PowerLossFileSystem::NameTaken(const std::string& name) { return FileExists(name); }

FileResult<std::uint64_t> PowerLossFileSystem::ListedSize(const std::string& name) {
  Call();
  const auto found = names_.find(name);
  if (found == names_.end()) return FileError{FileOp::kSize, 2};
  return static_cast<std::uint64_t>(contents_[found->second].size());
}

std::vector<std::string> PowerLossFileSystem::NamesLike(const std::string& directory,
                                                        const std::string& prefix,
                                                        const std::string& suffix) {
  Call();
  std::vector<std::string> names;
  for (const auto& [path, file] : names_) {
    const std::string leaf(LeafOf(path));
    // The join keeps only names directly in the directory. The length check stops prefix and
    // suffix from sharing characters: abc does not match ab and bc.
    if (JoinPath(directory, leaf) == path && leaf.size() >= prefix.size() + suffix.size() &&
        leaf.starts_with(prefix) && leaf.ends_with(suffix))
      names.push_back(leaf);
  }
  return names;
}

bool PowerLossFileSystem::SameFile(const std::string& a, const std::string& b) {
  Call();
  // The counts come first because operator[] would add a missing name.
  return names_.count(a) != 0 && names_.count(b) != 0 && names_[a] == names_[b];
}

OpenedFile PowerLossFileSystem::OpenForReading(const std::string& name) {
  Call();
  auto found = names_.find(name);
  if (found == names_.end()) return FileError{FileOp::kOpen, kNotFound};
  return std::make_unique<MemoryFile>(*this, found->second);
}

OpenedFile PowerLossFileSystem::CreateNew(const std::string& name) {
  const std::size_t call = Call();
  if (names_.count(name) != 0) return FileError{FileOp::kCreate, kExists};
  // A name used again after an erasure gets a new number, so pending writes to the old file cannot
  // end up in the new one.
  Record({Change::kCreate, call, name, "", ++next_file_, 0, ""});
  return std::make_unique<MemoryFile>(*this, next_file_);
}

FileError PowerLossFileSystem::Erase(const std::string& name) {
  const std::size_t call = Call();
  if (names_.count(name) == 0) return {FileOp::kErase, kNotFound};
  // Only the name goes. The replay still has the bytes, so a state in which the erasure was lost
  // shows the file again.
  Record({Change::kErase, call, name, "", 0, 0, ""});
  return {};
}

FileError PowerLossFileSystem::RenameTo(const std::string& from, const std::string& to) {
  const std::size_t call = Call();
  if (names_.count(from) == 0) return {FileOp::kRename, kNotFound};
  // A taken target is refused, not replaced, so a caller has to free the name first, and a cut can
  // fall between the two steps.
  if (names_.count(to) != 0) return {FileOp::kRename, kExists};
  Record({Change::kRename, call, from, to, 0, 0, ""});
  return {};
}

FileError PowerLossFileSystem::SyncDirectory(const std::string&) {
  const std::size_t call = Call();
  // The directory is not logged: under kPosix the replay makes pending names of all directories
  // durable here, and under kWin32 it ignores the entry.
  Record({Change::kSyncNames, call, "", "", 0, 0, ""});
  return {};
}

FileResult<std::uint64_t> PowerLossFileSystem::FreeSpace(const std::string&) {
  Call();
  // 2^40 bytes, whatever has been written.
  return std::uint64_t{1} << 40;
}

LockedDirectory PowerLossFileSystem::LockDirectory(const std::string&) {
  Call();
  // Gives a new lock each time, so a second request is not refused.
  return std::make_unique<DirectoryLock>();
}

}  // namespace qnl::testing
