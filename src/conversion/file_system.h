// The operating system's file services in two layers: FileSystem for what works
// on a name, FileHandle for one open file.
//
// One implementation per platform (POSIX, Win32), chosen by the build. Tests wrap
// the native one to inject faults. Paths are UTF-8; relative paths resolve against
// the process's current directory. No call throws; every failure comes back as a
// FileError that keeps the operating system's own error code. On Windows, opens,
// erases and renames that another program refuses for a moment (virus scanners,
// the search indexer), and any call that a file server's dropped connection
// fails, are tried again for about 2 s; nothing else waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_error.h"

namespace qnl {

// The run's lock file beside the data file. The window lists *.*qnl and never
// shows it; the old program does not know it.
inline constexpr char kLockFileName[] = "quirnel.lck";

// Names the run did not make in this run (the lock file, the log and its
// temporary name, a stale quirnel.neu, an older backup) may be a link, a folder
// or another user's file. The calls that write, trim or erase such a name open
// it without following a link and check the file through that handle: a plain
// file, not a folder, with no other name; they then act only through that
// handle, never by the name again. Anything else under the name is refused
// with an error of kind kNotPlainFile.

// One open file: reads and writes at explicit offsets. Closes itself when
// destroyed, ignoring a failure there; whoever cares calls Close first.
class FileHandle {
 public:
  virtual ~FileHandle() = default;

  // Reads up to size bytes at offset into buffer; got receives the bytes read,
  // fewer only at the end of the file.
  virtual FileError ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                           std::size_t& got) = 0;
  // Writes all size bytes at offset; on failure some of them may be written.
  virtual FileError WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) = 0;
  // Writes all size bytes at the file's end in one write, as it is then, so
  // that processes appending at once never write over each other (on a local
  // file system; over NFS the end may be stale).
  virtual FileError Append(const void* buffer, std::size_t size) = 0;
  // The file's length in bytes.
  virtual FileResult<std::uint64_t> Size() = 0;
  // Flushes the file's data to stable storage.
  virtual FileError Sync() = 0;
  // Releases the handle, also when it reports a failure; later calls fail.
  virtual FileError Close() = 0;
  // Erases the file under the name it was opened by, through this handle, and
  // only while the name still holds this file with no other name: only a
  // handle of OpenPlainForUpdate can. On Windows the name goes when the handle
  // closes.
  virtual FileError Erase() { return {FileOp::kErase, 0}; }
};

// An open that either gave a handle or failed.
using OpenedFile = FileResult<std::unique_ptr<FileHandle>>;

// A directory held for one run; released when destroyed.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
  // Writes who holds it into the lock file, after its first byte (the locked
  // one, which Windows keeps others from reading), replacing what was there.
  virtual FileError Tell(const std::string& /*holder*/) { return {}; }
  // Leaves the lock file's name at the release: a file this lock found and
  // that is not the program's own.
  virtual void Keep() {}
  // The lock file was there and nobody held it: a run ended without taking it
  // away (a crash, a kill, a power cut), and this lock took it over.
  virtual bool FoundLeftover() const { return false; }
};

// A lock that either was taken or failed.
using LockedDirectory = FileResult<std::unique_ptr<DirectoryLock>>;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A regular file exists under the name, also when another process holds it
  // locked (a link counts when its target is a reachable file).
  virtual bool FileExists(const std::string& name) = 0;
  // Anything at all occupies the name: file, directory, dangling link.
  virtual bool NameTaken(const std::string& name) = 0;
  // Both names reach one and the same file (through a link, or as hard links).
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
  // The name itself is a symbolic link, a junction or another reparse point:
  // erasing through it may remove a file elsewhere (Wine does).
  virtual bool IsLink(const std::string& name) = 0;
  // Besides the name, another entry of its directory answers to it when case is
  // ignored, as Windows ignores it: possible in a Linux folder under Wine and in
  // a case-sensitive Windows folder. A rename or creation under the name could
  // then reach the other file. Never so where names are exact (POSIX).
  virtual bool NameAmbiguous(const std::string& name) = 0;

  // Opens an existing regular file for reading only; other programs may read
  // it, and on Windows not write it, while it is open. Never creates one.
  virtual OpenedFile OpenForReading(const std::string& name) = 0;
  // The same, letting other programs go on writing it (Windows): for a look
  // that must not keep version 8 or the old program out, and that tells what
  // it read. Never creates one.
  virtual OpenedFile OpenSharedForReading(const std::string& name) { return OpenForReading(name); }
  // Opens an existing regular file for reading and writing, as one that is
  // about to be renamed or rewritten: a file that may not be written, or that
  // another program holds open against it, is refused. Never creates one.
  virtual OpenedFile OpenForUpdate(const std::string& name) = 0;
  // Creates the file, empty, for reading and writing; fails when anything at all
  // is under the name, so that no other file is ever overwritten. On Windows
  // the open files of a run deny writing and allow renaming.
  virtual OpenedFile CreateNew(const std::string& name) = 0;
  // Creates a file in the folder of name as CreateNew would, and lets it go
  // again, leaving no name even when the process is killed meanwhile: without
  // a name where the file system can (POSIX O_TMPFILE), else under name, which
  // goes when the file closes (Windows) or at once (POSIX). Fails as CreateNew.
  virtual FileError CreateProbe(const std::string& name) = 0;

  // Opens an existing plain file for reading and writing without following a
  // link (see above); never creates one. The handle can erase the file.
  virtual OpenedFile OpenPlainForUpdate(const std::string& name) = 0;
  // A plain file with no other name lies under the name itself, no link: what
  // Erase and OpenPlainForUpdate would accept.
  virtual bool IsPlainFile(const std::string& name) = 0;

  // Deletes the plain file under the name (see above), through the handle that
  // passed the check; on Windows only when no other program holds it, so that
  // the name is free afterwards.
  virtual FileError Erase(const std::string& name) = 0;
  // Renames, failing when anything exists under the new name.
  virtual FileError RenameTo(const std::string& from, const std::string& to) = 0;
  // Makes a rename or creation in the directory durable (a no-op where the
  // platform does that by itself).
  virtual FileError SyncDirectory(const std::string& directory) = 0;
  // The bytes this process may still write in the directory ("" for the
  // current one).
  virtual FileResult<std::uint64_t> FreeSpace(const std::string& directory) = 0;
  // Takes the directory ("" for the current one) for one run until the lock is
  // destroyed, for every process that reaches the directory, this one included,
  // on this machine or another through a file server. The lock is the file
  // kLockFileName in the directory, held open and locked; it goes when the lock
  // does. One that a power loss left behind locks nothing and is taken over.
  // Fails with an error of kind kInUse while another holds it, and also when a
  // lock file exists that this process cannot open or lock (another user's);
  // of kind kNotPlainFile when a link, a folder or a file with another name
  // lies under the lock file's name. Any other failure means that no lock file
  // can be made in the directory at all.
  virtual LockedDirectory LockDirectory(const std::string& directory) = 0;
  // What the holder of the directory's lock told (DirectoryLock::Tell), read
  // beside the holder without following a link; "" where nothing can be read.
  virtual std::string LockHolderText(const std::string& directory) = 0;
  // The folder where Windows keeps what an old program wrote into directory
  // ("" for the current one) when that lies in a Program Files folder, or "".
  virtual std::string VirtualStoreOf(const std::string& directory) = 0;
  // The size the folder lists for the file under the name, read without opening
  // it, so that a file another program holds open without sharing still tells
  // it. Fails for a name with no file or a folder under it.
  virtual FileResult<std::uint64_t> ListedSize(const std::string& name) = 0;
  // The names in directory ("" for the current one) that begin with prefix and
  // end with suffix, as the system compares names (Windows ignores case), of
  // files, folders and links alike; sorted, and none where the directory
  // cannot be read.
  virtual std::vector<std::string> NamesLike(const std::string& directory,
                                             const std::string& prefix,
                                             const std::string& suffix) = 0;
  // The file carries the mark that keeps everybody from writing it, whatever
  // their rights: the read-only attribute on Windows; on POSIX a mode without
  // the owner's write bit, or the immutable flag. A refused write without it is
  // a matter of rights.
  virtual bool IsReadOnly(const std::string& name) = 0;
};

// The platform's own file services.
FileSystem& NativeFileSystem();

}  // namespace qnl
