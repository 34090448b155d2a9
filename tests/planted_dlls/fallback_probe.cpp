// fallback_probe without|fallback: does what the window program does with
// shell32, ole32, comctl32 and user32 at start, first keeping DLLs to the
// system directory the way a Windows 7 without update KB2533623 lets it
// (fallback), or not at all (without: the test's proof that the planted DLLs
// beside it would run). Imports only kernel32 and the C runtime at load time;
// the rest is delay-loaded, as in the programs.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>

#include "dll_search.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  if (std::wcscmp(argv[1], L"fallback") == 0)
    qnl::KeepDllsToSystemDirectoryWithoutDefaults();
  else if (std::wcscmp(argv[1], L"without") != 0)
    return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  wchar_t folder[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder);
  SHFILEINFOW info{};
  SHGetFileInfoW(L"quirnel.qnl", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                 SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON);
  if (info.hIcon) DestroyIcon(info.hIcon);
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (window) DestroyWindow(window);
  CoUninitialize();
  return 0;
}
