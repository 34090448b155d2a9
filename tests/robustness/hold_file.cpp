// hold_file FILE SECONDS [shared]: keeps FILE open without sharing for a while
// (SECONDS may have a fraction), as another program holding the data file
// would, or a virus scanner that looks at a file for a moment; with "shared",
// open for others to read, write and delete too. Says "held" once it has it.
// hold_file --lock DIR SECONDS: holds the run's lock of DIR instead, as a run
// at another workstation would.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "file_system.h"
#include "wide_text.h"
#include "win32_handle.h"

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wcscmp(argv[1], L"--lock") == 0) {
    const qnl::LockedDirectory locked =
        qnl::NativeFileSystem().LockDirectory(qnl::Utf8FromWide(argv[2]));
    if (!locked) return 1;
    std::puts("held");
    std::fflush(stdout);
    ::Sleep(static_cast<DWORD>(std::wcstod(argv[3], nullptr) * 1000));
    return 0;
  }
  if (argc != 3 && argc != 4) return 2;
  const DWORD share = argc == 4 ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
  const qnl::win32::OwnedHandle held(::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, share,
                                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                   nullptr));
  if (!held.valid()) return 1;
  std::puts("held");
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(std::wcstod(argv[2], nullptr) * 1000));
  return 0;
}
