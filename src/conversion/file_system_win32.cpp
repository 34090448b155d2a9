// Win32 file services. Paths arrive as UTF-8 and go to the wide API.
#include <windows.h>

#include <algorithm>

#include "file_system.h"
#include "wide_text.h"

namespace qnl {
namespace {

HANDLE H(FileSystem::Handle file) { return reinterpret_cast<HANDLE>(file); }

FileSystem::Handle Open(const std::string& path, DWORD access, DWORD disposition) {
  HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FileSystem::kNoHandle;
  return reinterpret_cast<FileSystem::Handle>(h);
}

// Positions the file for the plain ReadFile/WriteFile calls that follow, which
// move it on themselves. An OVERLAPPED offset would do it in one call, but Wine
// then makes a round trip to its server for every transfer.
bool Seek(FileSystem::Handle file, std::uint64_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(H(file), at, nullptr, FILE_BEGIN) != 0;
}

constexpr std::size_t kMaxTransfer = 1u << 30;

// The file a name reaches, links followed; asks for no access, so that a file
// held open without sharing can still be identified.
bool Identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  return known;
}

class Win32FileSystem final : public FileSystem {
 public:
  bool IsFile(const std::string& path) override {
    DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // A link: only a reachable file behind it counts.
    BY_HANDLE_FILE_INFORMATION info;
    return Identify(path, info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool NameTaken(const std::string& path) override {
    return ::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    BY_HANDLE_FILE_INFORMATION first, second;
    return Identify(a, first) && Identify(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
  }

  // Asks for delete access too: a file that another program holds open without
  // allowing it to be renamed is refused here, before anything is touched.
  Handle OpenExisting(const std::string& path) override {
    return Open(path, GENERIC_READ | GENERIC_WRITE | DELETE, OPEN_EXISTING);
  }

  Handle CreateTruncate(const std::string& path) override {
    return Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  }

  std::int64_t ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t size) override {
    auto* bytes = static_cast<char*>(buffer);
    if (!Seek(file, offset)) return -1;
    std::size_t done = 0;
    while (done < size) {
      DWORD got = 0;
      DWORD ask = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
      if (!::ReadFile(H(file), bytes + done, ask, &got, nullptr)) return -1;
      if (got == 0) break;  // the end of the file
      done += got;
    }
    return static_cast<std::int64_t>(done);
  }

  // A full disk shows first as a short write that reports success; the loop's
  // next call then fails (ERROR_DISK_FULL, or ERROR_GEN_FAILURE at a size limit).
  bool WriteAt(Handle file, std::uint64_t offset, const void* buffer, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(buffer);
    if (!Seek(file, offset)) return false;
    std::size_t done = 0;
    while (done < size) {
      DWORD put = 0;
      DWORD ask = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
      if (!::WriteFile(H(file), bytes + done, ask, &put, nullptr) || put == 0) return false;
      done += put;
    }
    return true;
  }

  std::int64_t Size(Handle file) override {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(H(file), &size)) return -1;
    return size.QuadPart;
  }

  bool Sync(Handle file) override { return ::FlushFileBuffers(H(file)) != 0; }

  bool Close(Handle file) override { return ::CloseHandle(H(file)) != 0; }

  bool Remove(const std::string& path) override {
    return ::DeleteFileW(WideFromUtf8(path).c_str()) != 0;
  }

  bool RenameNoReplace(const std::string& from, const std::string& to) override {
    return ::MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                         MOVEFILE_WRITE_THROUGH) != 0;
  }

  // NTFS journals the directory itself; MOVEFILE_WRITE_THROUGH covers renames.
  bool SyncDirectory(const std::string&) override { return true; }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static Win32FileSystem native;
  return native;
}

}  // namespace qnl
