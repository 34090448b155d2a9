#include <windows.h>

#include <ctime>

#include "system_info.h"
#include "wide_text.h"

namespace qnl {

std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_s(&local, &now) == 0) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// RtlGetVersion tells the truth whatever the manifest says; under Wine,
// wine_get_version says which Wine.
std::string SystemVersion() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  using GetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  using WineVersionFn = const char*(CDECL*)();
  auto get_version = ntdll ? reinterpret_cast<GetVersionFn>(
                                 reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                           : nullptr;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!get_version || get_version(&info) != 0) return "Windows (Version unbekannt)";
  // Appends only: a literal put before a temporary string trips GCC 12's
  // -Wrestrict false alarm in optimised 32-bit builds.
  std::string text = "Windows ";
  text += std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
          std::to_string(info.dwBuildNumber);
  if (info.szCSDVersion[0]) {
    text += ' ';
    text += Utf8FromWide(info.szCSDVersion);
  }
  auto wine_version = reinterpret_cast<WineVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
  if (wine_version) {
    text += " (Wine ";
    text += wine_version();
    text += ')';
  }
  return text;
}

std::string SystemErrorMessage(int code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = buffer ? std::wstring(buffer, length) : std::wstring();
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return text.empty() ? "unbekannter Fehler" : Utf8FromWide(text);
}

}  // namespace qnl
