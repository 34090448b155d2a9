#include <windows.h>

#include <type_traits>

#include "fallback_log_folder.h"
#include "wide_text.h"
#include "win32_path.h"

namespace qnl {
namespace {

// FOLDERID_LocalAppData, here so that no import library is needed for it.
constexpr GUID kLocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

// A DLL of the system directory, loaded by its full path: the program's folder
// is the data folder, and anyone may write there. Kept loaded for the life of
// the process, on purpose.
HMODULE SystemDll(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH - 16) return nullptr;
  path[length] = L'\\';
  ::lstrcpyW(path + length + 1, name);
  // cppcheck-suppress leakReturnValNotUsed
  return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <typename Function>
Function* Find(HMODULE dll, const char* name) {
  return dll == nullptr
             ? nullptr
             : reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(dll, name)));
}

// What the system names as the user's local application data, asked at run
// time (shell32 is loaded only when a data folder takes no log); the
// environment's LOCALAPPDATA where the shell does not answer.
std::wstring LocalAppData() {
  using GetKnownFolderPath = HRESULT WINAPI(REFGUID, DWORD, HANDLE, PWSTR*);
  using FreeTaskMemory = void WINAPI(LPVOID);
  const auto get = Find<GetKnownFolderPath>(SystemDll(L"shell32.dll"), "SHGetKnownFolderPath");
  const auto free_memory = Find<FreeTaskMemory>(SystemDll(L"ole32.dll"), "CoTaskMemFree");
  if (get != nullptr && free_memory != nullptr) {
    PWSTR path = nullptr;
    const HRESULT found = get(kLocalAppData, 0, nullptr, &path);
    std::wstring folder = SUCCEEDED(found) && path != nullptr ? path : L"";
    free_memory(path);
    if (!folder.empty()) return folder;
  }
  wchar_t value[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(value, length) : L"";
}

}  // namespace

std::string FallbackLogDirectory() {
  static const std::wstring local = LocalAppData();
  if (local.empty()) return "";
  std::wstring folder = local;
  if (folder.back() != L'\\') folder += L'\\';
  folder += L"Quirnel-Konverter";
  // One that exists stays as it is.
  (void)::CreateDirectoryW(win32::ApiPath(folder, kMaxDirectoryPath).c_str(), nullptr);
  return Utf8FromWide(folder);
}

}  // namespace qnl
