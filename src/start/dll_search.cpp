// The first code of both programs, their entry point (cmake/windows_program.cmake):
// it keeps DLLs to the system directory, and only then starts the C runtime.
// The programs are started from the data folder, which every workstation may
// write, and Windows looks there first for any DLL that is not a known DLL. So
// this has to come before anything that could load a DLL: the C runtime's
// start, static constructors, the first call into a delay-loaded import.
// The C runtime's TLS callbacks, which run earlier, call only kernel32.
// Until the runtime has started, this code uses kernel32 alone: no allocation,
// no exceptions, nothing with a constructor.
#include "dll_search.h"

#include <windows.h>

extern "C" int WinMainCRTStartup();
extern "C" int mainCRTStartup();

namespace {

// DLLs that the system DLLs the programs use load by their bare name, and
// that no Windows counts among its known DLLs on every version.
constexpr const wchar_t* kLoadedByName[] = {
    L"version.dll", L"uxtheme.dll", L"dwmapi.dll",  L"propsys.dll",       L"cryptbase.dll",
    L"userenv.dll", L"profapi.dll", L"oleacc.dll",  L"clbcatq.dll",       L"ntmarta.dll",
    L"sspicli.dll", L"cryptsp.dll", L"apphelp.dll", L"windowscodecs.dll", L"msimg32.dll",
    L"winmm.dll",   L"secur32.dll", L"wtsapi32.dll"};

}  // namespace

namespace qnl {

// Loaded once by its full path, a DLL is found loaded by every later load of
// its name, whatever the search order; what it imports itself is looked up
// beside it first.
void LoadFromSystemDirectory() {
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH - 32) return;
  path[length] = L'\\';
  for (const wchar_t* name : kLoadedByName) {
    UINT at = length + 1;
    for (const wchar_t* c = name; *c; ++c) path[at++] = *c;
    path[at] = L'\0';
    // Kept loaded for the life of the process, on purpose: no handle to hold.
    // cppcheck-suppress leakReturnValNotUsed
    LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
}

// The window program loads the names above also where the system directory is
// the only one searched: some loads by name take no notice of it (Wine's
// delay-loads inside its own DLLs, of msimg32 for one). qnlconv loads no DLL
// of its own beyond kernel32 and the C runtime, and spares itself the time.
void KeepDllsToSystemDirectory(bool load_from_system_directory) {
  // Windows 8 and later; Windows 7 with update KB2533623.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto set_default_dll_directories =
      reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (!set_default_dll_directories || !set_default_dll_directories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    KeepDllsToSystemDirectoryWithoutDefaults();
    return;
  }
  if (load_from_system_directory) LoadFromSystemDirectory();
}

void KeepDllsToSystemDirectoryWithoutDefaults() {
  // The program's folder stays first in the search; the current directory at
  // least is taken out.
  SetDllDirectoryW(L"");
  LoadFromSystemDirectory();
}

}  // namespace qnl

extern "C" int qnl_window_entry() {
  qnl::KeepDllsToSystemDirectory(true);
  return WinMainCRTStartup();
}

extern "C" int qnl_console_entry() {
  qnl::KeepDllsToSystemDirectory(false);
  return mainCRTStartup();
}
