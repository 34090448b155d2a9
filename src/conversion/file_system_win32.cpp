// Win32 file services. Paths arrive as UTF-8 and go to the wide API, from
// MAX_PATH on with the \\?\ prefix.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"
#include "path_join.h"
#include "virtual_store.h"
#include "wide_text.h"
#include "win32_handle.h"
#include "win32_path.h"
#include "win32_retry.h"

namespace qnl {
namespace {

using win32::OwnedHandle;
using win32::OwnedSearch;

std::wstring ApiPath(const std::string& name) { return win32::ApiPath(WideFromUtf8(name)); }

FileError Failure(FileOp op) { return {op, static_cast<int>(::GetLastError())}; }

FileError Result(FileOp op, win32::Retried retried) {
  if (retried.error == ERROR_SUCCESS) return {};
  return {op, static_cast<int>(retried.error), static_cast<unsigned>(retried.waited_ms)};
}

// Calls attempt (true on success, the error in GetLastError) again while its
// error may pass, within the bound.
template <typename Attempt>
win32::Retried Retrying(Attempt attempt) {
  return win32::Retrying([&] { return attempt() ? ERROR_SUCCESS : ::GetLastError(); });
}

// The file or folder a name reaches, links followed, with no access asked, so
// that a file held open without sharing can still be looked at.
OwnedHandle OpenForIdentity(const std::wstring& name) {
  return OwnedHandle(::CreateFileW(name.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The folder of a path, with its separator ("." for none), and its last name.
std::pair<std::wstring, std::wstring> FolderAndLeaf(const std::wstring& path) {
  const std::wstring_view leaf = LeafOf(path);
  if (leaf.size() == path.size()) return {L".", path};
  return {path.substr(0, path.size() - leaf.size()), std::wstring(leaf)};
}

// Where a name finally leads, links followed: the volume and the path from its
// root ("\\folder\\file"). GetFinalPathNameByHandleW would tell the same, but
// Wine fails it for paths longer than MAX_PATH.
struct Location {
  DWORD volume = 0;
  std::wstring path;
};

std::optional<Location> LocationOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return std::nullopt;
  // Room for the longest path NT knows, in DWORDs for the structure's alignment.
  constexpr std::size_t kLongestPath = 32768;
  std::vector<DWORD> buffer((sizeof(FILE_NAME_INFO) + kLongestPath * sizeof(wchar_t)) /
                            sizeof(DWORD));
  auto* name_info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
  if (!::GetFileInformationByHandleEx(h, FileNameInfo, name_info,
                                      static_cast<DWORD>(buffer.size() * sizeof(DWORD))))
    return std::nullopt;
  return Location{info.dwVolumeSerialNumber,
                  std::wstring(name_info->FileName, name_info->FileNameLength / sizeof(wchar_t))};
}

std::optional<Location> LocationOf(const std::wstring& name) {
  const OwnedHandle h = OpenForIdentity(name);
  if (!h.valid()) return std::nullopt;
  return LocationOfHandle(h.get());
}

// The handle leads somewhere else than to the name's own place in its folder.
// Where the system cannot say, it is taken at its word.
bool LeadsElsewhere(HANDLE h, const std::wstring& path) {
  const auto [folder, leaf] = FolderAndLeaf(path);
  const std::optional<Location> reached = LocationOfHandle(h), folder_reached = LocationOf(folder);
  return reached && folder_reached &&
         (reached->volume != folder_reached->volume ||
          !SameIgnoringCase(reached->path,
                            JoinPath(std::wstring_view(folder_reached->path), leaf)));
}

// Why what a handle of path holds is not path's own plain file with one name;
// ERROR_SUCCESS when it is. Opened with FILE_FLAG_OPEN_REPARSE_POINT, a link
// shows as a reparse point; Wine shows a Linux link as the file it leads to,
// which then lies elsewhere than the name.
DWORD NotPlain(HANDLE h, const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return ::GetLastError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return ERROR_CANT_RESOLVE_FILENAME;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY;
  if (info.nNumberOfLinks != 1) return ERROR_TOO_MANY_LINKS;
  if (LeadsElsewhere(h, path)) return ERROR_CANT_RESOLVE_FILENAME;
  return ERROR_SUCCESS;
}

// What the name's own attributes already refuse, before anything is opened: a
// folder (which an open without backup semantics would refuse as access
// denied, and so be waited for) or a reparse point.
DWORD NotPlainByName(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ERROR_SUCCESS;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ERROR_CANT_RESOLVE_FILENAME;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY;
  return ERROR_SUCCESS;
}

class Win32File final : public FileHandle {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}

  FileError ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                   std::size_t& got) override {
    auto* bytes = static_cast<char*>(buffer);
    const win32::Retried read =
        InPieces(offset, size, got, [&](std::size_t at, DWORD ask, DWORD& moved) {
          return ::ReadFile(handle_.get(), bytes + at, ask, &moved, nullptr) != 0;
        });
    return Result(FileOp::kRead, read);  // fewer bytes only at the end of the file
  }

  // A full disk shows first as a short write that reports success; the next
  // transfer then fails (ERROR_DISK_FULL, or ERROR_GEN_FAILURE at a size limit).
  FileError WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    const win32::Retried written =
        InPieces(offset, size, done, [&](std::size_t at, DWORD ask, DWORD& moved) {
          return ::WriteFile(handle_.get(), bytes + at, ask, &moved, nullptr) != 0;
        });
    if (FileError error = Result(FileOp::kWrite, written)) return error;
    if (done < size) return {FileOp::kWrite, ERROR_DISK_FULL};  // no progress and no reason given
    return {};
  }

  // An offset of all ones writes at the end, in one call.
  FileError Append(const void* buffer, std::size_t size) override {
    OVERLAPPED at_end{};
    at_end.Offset = at_end.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    if (!::WriteFile(handle_.get(), buffer, static_cast<DWORD>(size), &written, &at_end))
      return Failure(FileOp::kWrite);
    if (written != size) return {FileOp::kWrite, ERROR_DISK_FULL};
    return {};
  }

  FileResult<std::uint64_t> Size() override {
    LARGE_INTEGER length;
    if (!::GetFileSizeEx(handle_.get(), &length)) return Failure(FileOp::kSize);
    return static_cast<std::uint64_t>(length.QuadPart);
  }

  FileError Sync() override {
    // On a slow share the flush may take seconds: a window waits answering.
    return Result(FileOp::kSync, win32::Retrying([&] {
                    return win32::Lengthy([&] {
                      return ::FlushFileBuffers(handle_.get()) ? ERROR_SUCCESS : ::GetLastError();
                    });
                  }));
  }

  FileError Close() override {
    if (!handle_.valid()) return {FileOp::kClose, ERROR_INVALID_HANDLE};
    return handle_.Close() ? FileError{} : Failure(FileOp::kClose);
  }

  // Needs a handle with delete access; the name goes when it closes.
  FileError Erase() override {
    FILE_DISPOSITION_INFO dispose{TRUE};
    if (!::SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &dispose, sizeof dispose))
      return Failure(FileOp::kErase);
    return {};
  }

 private:
  // Positions the file for the plain ReadFile/WriteFile call that follows, once
  // for each piece and each retry. An OVERLAPPED offset would do it in one call,
  // but Wine then makes a round trip to its server for every transfer.
  bool Seek(std::uint64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(handle_.get(), at, nullptr, FILE_BEGIN) != 0;
  }

  // Moves size bytes from offset on in pieces, each positioned and retried;
  // call(at, ask, moved) reads or writes ask bytes at byte at of the buffer.
  template <typename Call>
  win32::Retried InPieces(std::uint64_t offset, std::size_t size, std::size_t& done, Call call) {
    return win32::TransferInPieces(size, done, [&](std::size_t at, DWORD ask, DWORD& moved) {
      return Seek(offset + at) && call(at, ask, moved) ? ERROR_SUCCESS : ::GetLastError();
    });
  }

  OwnedHandle handle_;
};

// Every file of a run is opened denying writes: from the check to the end, no
// other program (on this machine or, through a file server, on another) writes
// into the data file, the backup or the new file; one that tries gets a sharing
// violation, and one that holds the file open for writing keeps the run out.
// Delete sharing lets the run rename a file it holds: MoveFileExW succeeds on a
// file whose open handles all share deleting (Windows 7 on, and Wine).
constexpr DWORD kRunShare = FILE_SHARE_READ | FILE_SHARE_DELETE;

// Opens path, trying again while another program holds it for a moment.
FileError OpenHandle(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                     DWORD flags, FileOp op, OwnedHandle& h) {
  return Result(op, Retrying([&] {
                  h = OwnedHandle(::CreateFileW(path.c_str(), access, share, nullptr, disposition,
                                                flags, nullptr));
                  return h.valid();
                }));
}

OpenedFile Open(const std::string& name, DWORD access, DWORD disposition, FileOp op) {
  OwnedHandle h;
  if (FileError error =
          OpenHandle(ApiPath(name), access, kRunShare, disposition, FILE_ATTRIBUTE_NORMAL, op, h))
    return error;
  return std::make_unique<Win32File>(h.release());
}

// A name the run did not make, opened without following a link and checked
// through the handle (file_system.h).
FileError OpenPlain(const std::wstring& path, DWORD access, DWORD share, FileOp op,
                    OwnedHandle& h) {
  if (const DWORD refused = NotPlainByName(path)) return {op, static_cast<int>(refused)};
  if (FileError error = OpenHandle(path, access, share, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, op, h))
    return error;
  if (const DWORD refused = NotPlain(h.get(), path)) {
    h.Close();
    return {op, static_cast<int>(refused)};
  }
  return {};
}

// The file a name reaches, links followed.
bool Identify(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  const OwnedHandle h = OpenForIdentity(ApiPath(name));
  return h.valid() && ::GetFileInformationByHandle(h.get(), &info) != 0;
}

// The file or folder under the name itself, a link not followed.
bool IdentifyNoFollow(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  const OwnedHandle h(::CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return h.valid() && ::GetFileInformationByHandle(h.get(), &info) != 0;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Marks the lock file of h for deletion when its last handle closes, first
// clearing the read-only attribute, which refuses the mark; ERROR_SUCCESS or
// what the system said.
DWORD MarkForDeletion(HANDLE h) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
    return ::GetLastError();
  if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) {
    basic.FileAttributes &= ~DWORD{FILE_ATTRIBUTE_READONLY};
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic))
      return ::GetLastError();
  }
  FILE_DISPOSITION_INFO dispose{TRUE};
  if (!::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose))
    return ::GetLastError();
  return ERROR_SUCCESS;
}

// A lock LockDirectory took: the lock file's handle, until the release.
class Win32DirectoryLock final : public DirectoryLock {
 public:
  Win32DirectoryLock(HANDLE file, bool leftover) : file_(file), leftover_(leftover) {}
  // The deletion is marked at the release: a file marked for deletion refuses
  // every open, also the one that reads its holder, and under Wine an open that
  // lost the race would otherwise, on closing, delete the name of the file that
  // the holder still locks. A process that ends without the release leaves the
  // file, which locks nothing.
  ~Win32DirectoryLock() override {
    // Tried twice; a name that stays locks nothing, the next run takes it over.
    if (!kept_ && MarkForDeletion(file_.get()) != ERROR_SUCCESS) MarkForDeletion(file_.get());
  }
  void Keep() override { kept_ = true; }
  bool FoundLeftover() const override { return leftover_; }
  FileError Tell(const std::string& holder) override {
    const std::string text = "\n" + holder;
    LARGE_INTEGER start{};
    DWORD written = 0;
    if (!::SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN) ||
        !::WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                     nullptr) ||
        written != text.size() || !::SetEndOfFile(file_.get()))
      return Failure(FileOp::kWrite);
    return {};
  }

 private:
  OwnedHandle file_;
  bool leftover_;
  bool kept_ = false;
};

// Removes a lock file that will not open for writing (the read-only attribute,
// or another user's rights), when no process has it open or locked: an open
// without sharing and the same byte-range lock as a holder's tell that, the
// latter also for Wine's processes of another prefix and native ones. Returns
// ERROR_SUCCESS once it is gone, the held error while another has it, or what
// the system said.
DWORD RemoveUnheldLockFile(const std::wstring& path) {
  constexpr DWORD kAccess = GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES;
  OwnedHandle h(::CreateFileW(path.c_str(), kAccess, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    // A file marked for deletion refuses every open: a run holds it or ends.
    return error == ERROR_ACCESS_DENIED ? ERROR_SHARING_VIOLATION : error;
  }
  if (const DWORD not_plain = NotPlain(h.get(), path)) return not_plain;
  OVERLAPPED first_byte{};
  if (!::LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &first_byte))
    return ERROR_SHARING_VIOLATION;
  return MarkForDeletion(h.get());
}

class Win32FileSystem final : public FileSystem {
 public:
  bool FileExists(const std::string& name) override {
    DWORD attributes = ::GetFileAttributesW(ApiPath(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // A link: only a reachable file behind it counts.
    BY_HANDLE_FILE_INFORMATION info;
    return Identify(name, info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool NameTaken(const std::string& name) override {
    return ::GetFileAttributesW(ApiPath(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    BY_HANDLE_FILE_INFORMATION first, second;
    return Identify(a, first) && Identify(b, second) && SameIdentity(first, second);
  }

  // Wine reports no reparse point for a Linux link, but a handle of the name
  // leads to the target's place, not to the name's own in its folder.
  bool IsLink(const std::string& name) override {
    const std::wstring path = ApiPath(name);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    const OwnedHandle h = OpenForIdentity(path);
    return h.valid() && LeadsElsewhere(h.get(), path);
  }

  // A wildcard in the pattern makes the search list every entry that matches,
  // not just the first one that answers to the name.
  bool NameAmbiguous(const std::string& name) override {
    std::wstring pattern = ApiPath(name);
    const std::wstring leaf = FolderAndLeaf(pattern).second;
    if (leaf.empty()) return false;
    pattern.back() = L'?';
    WIN32_FIND_DATAW found;
    const OwnedSearch search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                FindExSearchNameMatch, nullptr, 0));
    if (!search.valid()) return false;
    int answering = 0;
    do {
      answering += SameIgnoringCase(found.cFileName, leaf);
    } while (::FindNextFileW(search.get(), &found));
    return answering > 1;
  }

  OpenedFile OpenForReading(const std::string& name) override {
    return Open(name, GENERIC_READ, OPEN_EXISTING, FileOp::kOpen);
  }

  OpenedFile OpenSharedForReading(const std::string& name) override {
    OwnedHandle h;
    if (FileError error = OpenHandle(ApiPath(name), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, FileOp::kOpen, h))
      return error;
    return std::make_unique<Win32File>(h.release());
  }

  // Asks for delete access too: a file that another program holds open without
  // allowing it to be renamed is refused here, before anything is touched.
  OpenedFile OpenForUpdate(const std::string& name) override {
    return Open(name, GENERIC_READ | GENERIC_WRITE | DELETE, OPEN_EXISTING, FileOp::kOpen);
  }

  OpenedFile CreateNew(const std::string& name) override {
    return Open(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FileOp::kCreate);
  }

  FileError CreateProbe(const std::string& name) override {
    OwnedHandle h;
    if (FileError error =
            OpenHandle(ApiPath(name), GENERIC_READ | GENERIC_WRITE | DELETE, kRunShare, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, FileOp::kCreate, h))
      return error;
    return h.Close() ? FileError{} : Failure(FileOp::kClose);
  }

  OpenedFile OpenPlainForUpdate(const std::string& name) override {
    OwnedHandle h;
    if (FileError error = OpenPlain(ApiPath(name), GENERIC_READ | GENERIC_WRITE | DELETE, kRunShare,
                                    FileOp::kOpen, h))
      return error;
    return std::make_unique<Win32File>(h.release());
  }

  bool IsPlainFile(const std::string& name) override {
    const std::wstring path = ApiPath(name);
    if (NotPlainByName(path) != ERROR_SUCCESS) return false;
    const OwnedHandle h(
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return h.valid() && NotPlain(h.get(), path) == ERROR_SUCCESS;
  }

  // DeleteFileW succeeds on a file that another program holds with delete
  // sharing and leaves the name taken until that program closes it. Opened
  // without sharing, the file is known to be held by nobody else; the handle
  // that passed the check then deletes it.
  FileError Erase(const std::string& name) override {
    OwnedHandle h;
    if (FileError refused = OpenPlain(ApiPath(name), DELETE, 0, FileOp::kErase, h)) return refused;
    return Win32File(h.release()).Erase();
  }

  FileError RenameTo(const std::string& from, const std::string& to) override {
    const std::wstring source = ApiPath(from), target = ApiPath(to);
    return Result(FileOp::kRename, Retrying([&] {
                    return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) !=
                           0;
                  }));
  }

  // NTFS journals the directory itself; MOVEFILE_WRITE_THROUGH covers renames.
  FileError SyncDirectory(const std::string&) override { return {}; }

  // A share (\\server\share) is named with a trailing backslash, as the call
  // wants; a folder takes one as well.
  FileResult<std::uint64_t> FreeSpace(const std::string& directory) override {
    ULARGE_INTEGER available;
    const std::wstring path = ApiPath(JoinPath(directory.empty() ? "." : directory, ""));
    if (!::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr))
      return Failure(FileOp::kFreeSpace);
    return std::uint64_t{available.QuadPart};
  }

  // The lock file, open sharing only reading (whoever finds it held reads who
  // holds it), its first byte locked (LockFileEx). A file server refuses a
  // second open; Wine, which enforces share modes only among the processes of
  // one prefix, passes the byte-range lock on to the host's POSIX record
  // locks, which keep out other prefixes and the native build.
  // A holder that ends removes the name; one that opened the file just before
  // then locks a file without a name, and tries again. The file is made new,
  // or, where one is there, opened; never through a link. One that is there
  // but will not open for writing is held only while another has it open or
  // locked (Windows refuses to open a file marked for deletion, as a run's
  // is); otherwise it is removed and made anew. Only a name that cannot be
  // made at all leaves the run without its lock.
  LockedDirectory LockDirectory(const std::string& directory) override {
    const std::string name = JoinPath(directory, kLockFileName);
    const std::wstring path = ApiPath(name);
    constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
    constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    constexpr FileError kHeld{FileOp::kLock, ERROR_SHARING_VIOLATION};
    bool replaced_leftover = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
      OwnedHandle h(::CreateFileW(path.c_str(), kAccess, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  kFlags, nullptr));
      const bool created = h.valid();
      if (!created) {
        const DWORD refused = ::GetLastError();
        if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
          const DWORD looked = ::GetLastError();
          if (looked != ERROR_FILE_NOT_FOUND) return kHeld;
          if (refused == ERROR_FILE_EXISTS || refused == ERROR_ALREADY_EXISTS) continue;
          return FileError{FileOp::kLock, static_cast<int>(refused)};
        }
        if (const DWORD not_plain = NotPlainByName(path))
          return FileError{FileOp::kLock, static_cast<int>(not_plain)};
        h = OwnedHandle(::CreateFileW(path.c_str(), kAccess, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, kFlags, nullptr));
        if (!h.valid()) {
          const DWORD error = ::GetLastError();
          if (error == ERROR_FILE_NOT_FOUND) continue;
          if (error != ERROR_ACCESS_DENIED) return kHeld;
          const DWORD removed = RemoveUnheldLockFile(path);
          replaced_leftover = removed == ERROR_SUCCESS;
          if (replaced_leftover) continue;
          return FileError{FileOp::kLock, static_cast<int>(removed)};
        }
      }
      if (const DWORD not_plain = NotPlain(h.get(), path))
        return FileError{FileOp::kLock, static_cast<int>(not_plain)};
      OVERLAPPED first_byte{};
      if (!::LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                        &first_byte)) {
        const DWORD error = ::GetLastError();
        if (!created || error == ERROR_LOCK_VIOLATION) return kHeld;
        // A file system without byte-range locks: the file made just now goes.
        IgnoreFailure(Win32File(h.release()).Erase());
        return FileError{FileOp::kLock, static_cast<int>(error)};
      }
      BY_HANDLE_FILE_INFORMATION held, named;
      if (::GetFileInformationByHandle(h.get(), &held) && IdentifyNoFollow(path, named) &&
          SameIdentity(held, named)) {
        return std::make_unique<Win32DirectoryLock>(h.release(), replaced_leftover || !created);
      }
    }
    return FileError{FileOp::kLock, ERROR_LOCK_VIOLATION};
  }

  std::string LockHolderText(const std::string& directory) override {
    const std::wstring path = ApiPath(JoinPath(directory, kLockFileName));
    const OwnedHandle h(::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.valid() || NotPlain(h.get(), path) != ERROR_SUCCESS) return "";
    char text[1024];
    DWORD got = 0;
    OVERLAPPED after_first_byte{};
    after_first_byte.Offset = 1;
    if (!::ReadFile(h.get(), text, sizeof text, &got, &after_first_byte)) return "";
    return std::string(text, got);
  }

  std::string VirtualStoreOf(const std::string& directory) override {
    KnownFolders folders;
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"})
      folders.program_files.push_back(Environment(name));
    folders.local_app_data = Environment(L"LOCALAPPDATA");
    return VirtualStoreFolder(Utf8FromWide(win32::LongFullPath(WideFromUtf8(directory))), folders);
  }
  FileResult<std::uint64_t> ListedSize(const std::string& name) override {
    WIN32_FILE_ATTRIBUTE_DATA entry;
    if (!::GetFileAttributesExW(ApiPath(name).c_str(), GetFileExInfoStandard, &entry))
      return Failure(FileOp::kSize);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      return FileError{FileOp::kSize, ERROR_DIRECTORY};
    return (std::uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow;
  }

  // The wildcard also matches short 8.3 names; each long name is checked again.
  std::vector<std::string> NamesLike(const std::string& directory, const std::string& prefix,
                                     const std::string& suffix) override {
    std::vector<std::string> names;
    const std::wstring begin = WideFromUtf8(prefix), end = WideFromUtf8(suffix);
    const std::wstring pattern = win32::ApiPath(JoinPath(WideFromUtf8(directory), begin + L"*"));
    WIN32_FIND_DATAW found;
    const OwnedSearch search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                FindExSearchNameMatch, nullptr, 0));
    if (!search.valid()) return names;
    do {
      const std::wstring_view name = found.cFileName;
      if (name.size() >= begin.size() + end.size() &&
          SameIgnoringCase(name.substr(0, begin.size()), begin) &&
          SameIgnoringCase(name.substr(name.size() - end.size()), end))
        names.push_back(Utf8FromWide(name));
    } while (::FindNextFileW(search.get(), &found));
    std::ranges::sort(names);
    return names;
  }

  bool IsReadOnly(const std::string& name) override {
    const DWORD attributes = ::GetFileAttributesW(ApiPath(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  }

 private:
  static std::string Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? "" : Utf8FromWide({value, length});
  }
};

}  // namespace

FileErrorKind KindOf(const FileError& error) {
  if (!error) return FileErrorKind::kNone;
  switch (static_cast<DWORD>(error.code)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FileErrorKind::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FileErrorKind::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileErrorKind::kInUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileErrorKind::kDiskFull;
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_DIRECTORY:
    case ERROR_TOO_MANY_LINKS:
      return FileErrorKind::kNotPlainFile;
    default:
      return FileErrorKind::kOther;
  }
}

FileSystem& NativeFileSystem() {
  static Win32FileSystem native;
  return native;
}

}  // namespace qnl
