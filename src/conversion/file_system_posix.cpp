// POSIX file services.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // renameat2
#endif

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_system.h"

namespace qnl {
namespace {

int Fd(FileSystem::Handle file) { return static_cast<int>(file); }

FileSystem::Handle OpenWith(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FileSystem::kNoHandle;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return FileSystem::kNoHandle;
  }
  return fd;
}

class PosixFileSystem final : public FileSystem {
 public:
  bool IsFile(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool NameTaken(const std::string& path) override {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }

  Handle OpenExisting(const std::string& path) override { return OpenWith(path, O_RDWR); }

  Handle CreateTruncate(const std::string& path) override {
    return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC);
  }

  std::int64_t ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t size) override {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      ssize_t got = ::pread(Fd(file), bytes + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
  }

  // A full disk shows first as a short write that reports success; the loop's
  // next call then fails with ENOSPC or EFBIG.
  bool WriteAt(Handle file, std::uint64_t offset, const void* buffer, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      ssize_t put =
          ::pwrite(Fd(file), bytes + done, size - done, static_cast<off_t>(offset + done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += static_cast<std::size_t>(put);
    }
    return true;
  }

  std::int64_t Size(Handle file) override {
    struct stat st;
    if (::fstat(Fd(file), &st) != 0) return -1;
    return st.st_size;
  }

  bool Sync(Handle file) override { return ::fsync(Fd(file)) == 0; }

  bool Close(Handle file) override { return ::close(Fd(file)) == 0; }

  bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  bool RenameNoReplace(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot rename without replacing: a hard link claims the new
    // name atomically, then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) == 0) return true;
    ::unlink(to.c_str());
    return false;
  }

  bool SyncDirectory(const std::string& directory) override {
    int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static PosixFileSystem native;
  return native;
}

}  // namespace qnl
