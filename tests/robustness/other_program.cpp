// other_program MODE DATA LOCK: the old program at another workstation while a
// run works in DATA's folder, opening DATA with reading and writing shared as
// it does, every few milliseconds:
//   append  appends a copy of DATA's first record, from the start;
//   write   once the run has renamed DATA to its backup, writes a record at
//           the end of the data file the run is making.
// It stops once the run's lock file LOCK has come and gone, when a file named
// LOCK.stop appears, or when it finds the data file to be the whole conversion
// of the backup: the run is over, and what the program writes then is no longer
// the run's business. It prints "written N": the writes that went through.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "win32_handle.h"

namespace {

using qnl::win32::OwnedHandle;

bool Exists(const std::wstring& name) {
  return ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::uint64_t SizeOf(const std::wstring& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

enum class Append { kDone, kRefused, kConverted };

Append AppendRecord(const std::wstring& data, const std::wstring& backup, const char* record) {
  const OwnedHandle h(::CreateFileW(data.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return Append::kRefused;
  LARGE_INTEGER size;
  const std::uint64_t old_size = SizeOf(backup);
  if (::GetFileSizeEx(h.get(), &size) && old_size > 0 &&
      static_cast<std::uint64_t>(size.QuadPart) == old_size / 184 * 11824)
    return Append::kConverted;
  DWORD written = 0;
  const bool done = ::SetFilePointer(h.get(), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                    ::WriteFile(h.get(), record, 184, &written, nullptr) && written == 184;
  return done ? Append::kDone : Append::kRefused;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const std::wstring mode = argv[1], data = argv[2], lock = argv[3], stop = lock + L".stop";
  const std::wstring backup = data.substr(0, data.size() - 1) + L"b";
  char record[184] = {};
  {
    const OwnedHandle h(::CreateFileW(data.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD got = 0;
    if (!h.valid() || !::ReadFile(h.get(), record, 184, &got, nullptr) || got != 184) return 1;
  }
  std::puts("started");
  std::fflush(stdout);
  int written = 0;
  bool lock_seen = false;
  for (int round = 0; round < 10000 && !Exists(stop); ++round) {
    const bool locked = Exists(lock);
    if (lock_seen && !locked) break;
    lock_seen = lock_seen || locked;
    if (mode == L"append" || Exists(backup)) {
      const Append append = AppendRecord(data, backup, record);
      if (append == Append::kConverted) break;
      written += append == Append::kDone;
    }
    ::Sleep(3);
  }
  std::printf("written %d\n", written);
  return 0;
}
