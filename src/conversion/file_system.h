// The operating system's file services, as the record files need them.
//
// One implementation per platform (POSIX, Win32), chosen by the build. Tests wrap
// the native one to inject faults. Paths are UTF-8; relative paths resolve against
// the process's current directory. No call throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qnl {

class FileSystem {
 public:
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;

  virtual ~FileSystem() = default;

  // A file that is not a directory exists under the name (a link counts when its
  // target is a reachable file).
  virtual bool IsFile(const std::string& path) = 0;
  // Anything at all occupies the name: file, directory, dangling link.
  virtual bool NameTaken(const std::string& path) = 0;
  // Both names reach one and the same file (through a link, or as hard links).
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;

  // Opens an existing file for reading and writing; never creates one.
  virtual Handle OpenExisting(const std::string& path) = 0;
  // Creates the file, or truncates an existing one to length 0; read and write.
  virtual Handle CreateTruncate(const std::string& path) = 0;

  // Reads up to size bytes at offset. Returns the bytes read (fewer only at the
  // end of the file), or -1 on an error.
  virtual std::int64_t ReadAt(Handle file, std::uint64_t offset, void* buffer,
                              std::size_t size) = 0;
  // Writes all size bytes at offset; false unless every byte was written.
  virtual bool WriteAt(Handle file, std::uint64_t offset, const void* buffer, std::size_t size) = 0;
  // File length in bytes, or -1.
  virtual std::int64_t Size(Handle file) = 0;
  // Flushes the file's data to stable storage.
  virtual bool Sync(Handle file) = 0;
  virtual bool Close(Handle file) = 0;

  virtual bool Remove(const std::string& path) = 0;
  // Renames, failing when anything exists under the new name.
  virtual bool RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // Makes a rename or creation in the directory durable (a no-op where the
  // platform does that by itself).
  virtual bool SyncDirectory(const std::string& directory) = 0;
};

// The platform's own file services.
FileSystem& NativeFileSystem();

}  // namespace qnl
