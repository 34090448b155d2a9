// POSIX file services.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // renameat2
#endif

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "file_system.h"
#include "path_join.h"

namespace qnl {
namespace {

FileError Failure(FileOp op) { return {op, errno}; }

// A descriptor, closed when it goes. Where the close's own failure counts, the
// descriptor is taken back with Release and closed by the caller.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.Release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.Release();
    }
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
  }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// open, again where a signal interrupted it.
OwnedFd OpenUninterrupted(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return OwnedFd(fd);
}

// The folder of a path ("." for none) and its last name.
std::pair<std::string, std::string> FolderAndLeaf(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return {".", path};
  return {cut == 0 ? "/" : path.substr(0, cut), path.substr(cut + 1)};
}

// Why what fd holds is no plain file with one name, as an error code; 0 when
// it is one.
int NotPlain(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return ENXIO;  // a FIFO, a device, a socket
  if (st.st_nlink != 1) return EMLINK;
  return 0;
}

// Removes name when it still holds the file fd holds, with no other name.
// POSIX has no unlink through a descriptor: between the look at the name and
// the unlink another process could put another file under it, which would then
// go instead. Only a process that may write the folder can, and the run's lock
// keeps the run's own kind out.
FileError UnlinkIfStillNamed(int fd, const std::string& name) {
  if (const int refused = NotPlain(fd)) return {FileOp::kErase, refused};
  const auto [folder, leaf] = FolderAndLeaf(name);
  const OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return Failure(FileOp::kErase);
  struct stat held, named;
  const bool looked = ::fstat(fd, &held) == 0 &&
                      ::fstatat(dir.get(), leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
  if (looked && (held.st_dev != named.st_dev || held.st_ino != named.st_ino))
    return {FileOp::kErase, ESTALE};  // another file took the name meanwhile
  if (!looked || ::unlinkat(dir.get(), leaf.c_str(), 0) != 0) return Failure(FileOp::kErase);
  return {};
}

class PosixFile final : public FileHandle {
 public:
  // A file opened as a plain one knows its name, to erase it.
  explicit PosixFile(OwnedFd fd, std::string plain_name = "")
      : fd_(std::move(fd)), plain_name_(std::move(plain_name)) {}
  ~PosixFile() override { IgnoreFailure(Close()); }

  FileError ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                   std::size_t& got) override {
    auto* bytes = static_cast<char*>(buffer);
    got = 0;
    while (got < size) {
      ssize_t n = ::pread(fd_.get(), bytes + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failure(FileOp::kRead);
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return {};
  }

  // A full disk shows first as a short write that reports success; the loop's
  // next call then fails with ENOSPC or EFBIG.
  FileError WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::pwrite(fd_.get(), bytes + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failure(FileOp::kWrite);
      if (n == 0) return {FileOp::kWrite, ENOSPC};  // no progress and no reason given
      done += static_cast<std::size_t>(n);
    }
    return {};
  }

  FileError Append(const void* buffer, std::size_t size) override {
    const int flags = ::fcntl(fd_.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd_.get(), F_SETFL, flags | O_APPEND) != 0)
      return Failure(FileOp::kWrite);
    ssize_t n;
    do {
      n = ::write(fd_.get(), buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Failure(FileOp::kWrite);
    if (static_cast<std::size_t>(n) != size) return {FileOp::kWrite, ENOSPC};
    return {};
  }

  FileResult<std::uint64_t> Size() override {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) return Failure(FileOp::kSize);
    return static_cast<std::uint64_t>(st.st_size);
  }

  FileError Sync() override {
    return ::fsync(fd_.get()) == 0 ? FileError{} : Failure(FileOp::kSync);
  }

  // A failed close still releases the descriptor on Linux; it is never retried.
  FileError Close() override {
    if (!fd_) return {FileOp::kClose, EBADF};
    return ::close(fd_.Release()) == 0 ? FileError{} : Failure(FileOp::kClose);
  }

  FileError Erase() override {
    if (!fd_ || plain_name_.empty()) return {FileOp::kErase, EBADF};
    return UnlinkIfStillNamed(fd_.get(), plain_name_);
  }

 private:
  OwnedFd fd_;
  std::string plain_name_;
};

// Refuses anything but a regular file; O_NONBLOCK keeps the open of a FIFO
// from waiting for a writer, and means nothing for a regular file.
OpenedFile OpenWith(const std::string& name, int flags, FileOp op) {
  OwnedFd fd = OpenUninterrupted(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (!fd) return Failure(op);
  struct stat st;
  int refused = ::fstat(fd.get(), &st) != 0 ? errno
                : S_ISDIR(st.st_mode)       ? EISDIR
                : !S_ISREG(st.st_mode)      ? EINVAL
                                            : 0;
  if (refused != 0) return FileError{op, refused};
  return std::make_unique<PosixFile>(std::move(fd));
}

// A name the run did not make: never through a link (ELOOP), only a plain
// file with one name.
FileResult<std::unique_ptr<PosixFile>> OpenPlain(const std::string& name, int flags, FileOp op) {
  OwnedFd fd = OpenUninterrupted(name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (!fd) return Failure(op);
  if (const int refused = NotPlain(fd.get())) return FileError{op, refused};
  return std::make_unique<PosixFile>(std::move(fd), name);
}

// A lock LockDirectory took: the lock file's descriptor, until the release.
class PosixDirectoryLock final : public DirectoryLock {
 public:
  PosixDirectoryLock(OwnedFd fd, std::string name, bool leftover)
      : fd_(std::move(fd)), name_(std::move(name)), leftover_(leftover) {}
  // The name goes before the lock, so that whoever opened the file meanwhile
  // finds the name gone once it gets the lock.
  ~PosixDirectoryLock() override {
    if (!kept_) IgnoreFailure(UnlinkIfStillNamed(fd_.get(), name_));
  }
  void Keep() override { kept_ = true; }
  bool FoundLeftover() const override { return leftover_; }
  FileError Tell(const std::string& holder) override {
    const std::string text = "\n" + holder;
    if (::ftruncate(fd_.get(), 0) != 0) return Failure(FileOp::kWrite);
    if (::pwrite(fd_.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
      return Failure(FileOp::kWrite);
    return {};
  }

 private:
  OwnedFd fd_;
  std::string name_;
  bool leftover_;
  bool kept_ = false;
};

// Both the descriptor and the name reach the same file.
bool StillNamed(int fd, const std::string& name) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Locks the first byte of fd's file for this open file description, without
// waiting; 0 or the error.
int LockFirstByte(int fd, short type) {
  struct flock first_byte {};
  first_byte.l_type = type;
  first_byte.l_whence = SEEK_SET;
  first_byte.l_len = 1;
  int locked;
  do {
    locked = ::fcntl(fd, F_OFD_SETLK, &first_byte);
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

// Removes a lock file that this process may not write, when no process holds
// it. A shared lock, which a read-only descriptor can take, keeps a holder's
// exclusive lock out until the name is gone: whoever locks the file after
// that finds its name gone and tries again. Held: kInUse; otherwise what the
// system said.
FileError RemoveUnheldLockFile(const std::string& name) {
  const OwnedFd fd =
      OpenUninterrupted(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (!fd) return errno == ENOENT ? FileError{} : Failure(FileOp::kLock);
  if (const int refused = NotPlain(fd.get())) return {FileOp::kLock, refused};
  if (const int locked = LockFirstByte(fd.get(), F_RDLCK))
    return {FileOp::kLock, locked == EACCES || locked == EAGAIN ? EWOULDBLOCK : locked};
  if (const FileError erased = UnlinkIfStillNamed(fd.get(), name);
      erased && erased.code != ESTALE && erased.code != ENOENT)
    return {FileOp::kLock, erased.code};
  return {};
}

class PosixFileSystem final : public FileSystem {
 public:
  bool FileExists(const std::string& name) override {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool NameTaken(const std::string& name) override {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }

  bool IsLink(const std::string& name) override {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  bool NameAmbiguous(const std::string&) override { return false; }

  OpenedFile OpenForReading(const std::string& name) override {
    return OpenWith(name, O_RDONLY, FileOp::kOpen);
  }

  OpenedFile OpenForUpdate(const std::string& name) override {
    return OpenWith(name, O_RDWR, FileOp::kOpen);
  }

  OpenedFile CreateNew(const std::string& name) override {
    return OpenWith(name, O_RDWR | O_CREAT | O_EXCL, FileOp::kCreate);
  }

  OpenedFile OpenPlainForUpdate(const std::string& name) override {
    auto opened = OpenPlain(name, O_RDWR, FileOp::kOpen);
    if (!opened) return opened.error();
    return std::move(*opened);
  }

  bool IsPlainFile(const std::string& name) override {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
  }

  // Needs read access to the file where unlink alone would not: every file the
  // run erases it has read before, or made.
  FileError Erase(const std::string& name) override {
    auto opened = OpenPlain(name, O_RDONLY, FileOp::kErase);
    if (!opened) return opened.error();
    return (*opened)->Erase();
  }

  FileError RenameTo(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return Failure(FileOp::kRename);
    // The file system cannot rename without replacing: a hard link claims the new
    // name atomically, then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return Failure(FileOp::kRename);
    if (::unlink(from.c_str()) == 0) return {};
    FileError error = Failure(FileOp::kRename);
    ::unlink(to.c_str());
    return error;
  }

  FileError SyncDirectory(const std::string& directory) override {
    const OwnedFd fd(
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return Failure(FileOp::kSyncDirectory);
    return ::fsync(fd.get()) == 0 ? FileError{} : Failure(FileOp::kSyncDirectory);
  }

  FileResult<std::uint64_t> FreeSpace(const std::string& directory) override {
    struct statvfs st;
    if (::statvfs(directory.empty() ? "." : directory.c_str(), &st) != 0)
      return Failure(FileOp::kFreeSpace);
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  }

  FileError CreateProbe(const std::string& name) override {
    const std::string folder = FolderAndLeaf(name).first;
    OwnedFd unnamed = OpenUninterrupted(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (unnamed) return ::close(unnamed.Release()) == 0 ? FileError{} : Failure(FileOp::kClose);
    if (errno != EOPNOTSUPP && errno != EISDIR) return Failure(FileOp::kCreate);
    const OwnedFd named =
        OpenUninterrupted(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (!named) return Failure(FileOp::kCreate);
    return UnlinkIfStillNamed(named.get(), name);
  }

  // The lock file, its first byte locked with an open file description lock:
  // a POSIX record lock that a second open in this process conflicts with too,
  // and that closing another descriptor of the file does not drop. Record
  // locks reach Wine (its byte-range locks are record locks on the host) and,
  // over NFS, the server.
  // A holder that ends removes the name; one that opened the file just before
  // then locks a file without a name, and tries again. Held means that a
  // process holds the record lock, never that the file exists: a lock file
  // that will not open for writing (another user's, or read-only) is looked at
  // through a read-only descriptor, and, when nobody holds it, replaced.
  LockedDirectory LockDirectory(const std::string& directory) override {
    const std::string name = JoinPath(directory, kLockFileName);
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    bool replaced_leftover = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
      OwnedFd fd(::open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0666));
      const bool created = static_cast<bool>(fd);
      if (!created) {
        const int refused = errno;
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0) {
          if (errno == ENOENT && refused == EEXIST) continue;  // gone meanwhile
          return FileError{FileOp::kLock, refused};
        }
        if (S_ISLNK(st.st_mode)) return FileError{FileOp::kLock, ELOOP};
        if (S_ISDIR(st.st_mode)) return FileError{FileOp::kLock, EISDIR};
        fd = OwnedFd(::open(name.c_str(), kFlags));
        if (!fd) {
          const int error = errno;
          if (error == ENOENT) continue;
          if (error != EACCES && error != EPERM) return FileError{FileOp::kLock, error};
          const FileError replaced = RemoveUnheldLockFile(name);
          if (replaced) return replaced;
          replaced_leftover = true;
          continue;
        }
      }
      if (const int refused = NotPlain(fd.get())) return FileError{FileOp::kLock, refused};
      if (const int error = LockFirstByte(fd.get(), F_WRLCK)) {
        if (error == EACCES || error == EAGAIN) return FileError{FileOp::kLock, EWOULDBLOCK};
        // A file system without record locks: the file made just now goes.
        if (created) IgnoreFailure(UnlinkIfStillNamed(fd.get(), name));
        return FileError{FileOp::kLock, error};
      }
      if (StillNamed(fd.get(), name))
        return std::make_unique<PosixDirectoryLock>(std::move(fd), name,
                                                    replaced_leftover || !created);
    }
    return FileError{FileOp::kLock, EWOULDBLOCK};
  }

  std::string LockHolderText(const std::string& directory) override {
    const std::string name = JoinPath(directory, kLockFileName);
    const OwnedFd fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return "";
    char text[1024];
    const ssize_t got = NotPlain(fd.get()) == 0 ? ::pread(fd.get(), text, sizeof text, 1) : -1;
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
  }

  std::string VirtualStoreOf(const std::string&) override { return ""; }

  FileResult<std::uint64_t> ListedSize(const std::string& name) override {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return FileError{FileOp::kSize, errno};
    if (!S_ISREG(st.st_mode)) return FileError{FileOp::kSize, EISDIR};
    return static_cast<std::uint64_t>(st.st_size);
  }

  // The immutable flag is read through a descriptor; one that will not open
  // leaves the mode to tell.
  bool IsReadOnly(const std::string& name) override {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return false;
    if (!(st.st_mode & S_IWUSR)) return true;
    const OwnedFd fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return false;
    int flags = 0;
    return ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
  }
};

}  // namespace

FileErrorKind KindOf(const FileError& error) {
  if (!error) return FileErrorKind::kNone;
  switch (error.code) {
    case ENOENT:
    case ENOTDIR:
      return FileErrorKind::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileErrorKind::kAccessDenied;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
      return FileErrorKind::kInUse;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return FileErrorKind::kDiskFull;
    case ELOOP:
    case EISDIR:
    case EMLINK:
    case ENXIO:
      return FileErrorKind::kNotPlainFile;
    default:
      return FileErrorKind::kOther;
  }
}

FileSystem& NativeFileSystem() {
  static PosixFileSystem native;
  return native;
}

}  // namespace qnl
