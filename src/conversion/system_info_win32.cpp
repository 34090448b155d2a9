/*
 * Asks Windows about the running machine and process and turns the answers into UTF-8 text for a
 * support record. Nothing is kept between calls, so the public functions can be used in any order.
 * A failed query shows in the text itself, as "", a German phrase or a fallback value. The helpers
 * in the unnamed namespace serve only the date and the version line.
 */
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "system_info.h"
#include "wide_text.h"
#include "win32_handle.h"

namespace qnl {

namespace {

// The offset of local time from UTC now, in minutes, as the time zone's rules
// give it for this moment.
long UtcOffsetMinutes(const SYSTEMTIME& utc, const SYSTEMTIME& local) {
  FILETIME u, l;
  if (!::SystemTimeToFileTime(&utc, &u) || !::SystemTimeToFileTime(&local, &l)) return 0;
  // A FILETIME counts 100-nanosecond ticks in two 32-bit halves. The high half is widened before
  // the shift, since shifting a 32-bit value by 32 is undefined.
  auto ticks = [](const FILETIME& t) {
    return static_cast<long long>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
  };
  constexpr long long kTicksPerMinute = 60LL * 10'000'000;
  // Integer division cuts towards zero, so half a minute is added with the difference's own sign.
  // Five hours behind UTC is -180,000,000,000 ticks; less 300,000,000 and divided by 600,000,000
  // that is -300.5, cut to -300.
  const long long difference = ticks(l) - ticks(u);
  // Rounded to whole minutes: both times were read from one clock tick.
  return static_cast<long>((difference + (difference < 0 ? -1 : 1) * kTicksPerMinute / 2) /
                           kTicksPerMinute);
}

// A value of HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion, as 64-bit
// Windows keeps it also for a 32-bit program; "" where there is none.
std::wstring CurrentVersionValue(const wchar_t* name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return L"";
  wchar_t value[64] = L"";
  DWORD size = sizeof value;
  // size counts bytes, not characters. A value that is no string, or does not fit 64 characters
  // with its terminator, fails the read and gives "" like a missing one.
  const LSTATUS read = ::RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value, &size);
  ::RegCloseKey(key);
  return read == ERROR_SUCCESS ? value : L"";
}

// The name Windows is sold under, from its version and build; "" for one this
// program does not know.
std::string WindowsName(const OSVERSIONINFOEXW& v) {
  const bool server = v.wProductType != VER_NT_WORKSTATION;
  // 6.1 becomes 601 and 10.0 becomes 1000. Windows 10, 11 and the servers since 2016 share 10.0,
  // so that case leaves the switch and the build number decides.
  const DWORD version = v.dwMajorVersion * 100 + v.dwMinorVersion;
  switch (version) {
    case 600:
      return server ? "Windows Server 2008" : "Windows Vista";
    case 601:
      return server ? "Windows Server 2008 R2" : "Windows 7";
    case 602:
      return server ? "Windows Server 2012" : "Windows 8";
    case 603:
      return server ? "Windows Server 2012 R2" : "Windows 8.1";
    case 1000:
      break;
    default:
      return "";
  }
  if (!server) return v.dwBuildNumber >= 22000 ? "Windows 11" : "Windows 10";
  // Tested from the newest build down, so the first match wins: 20348 fails the test for 26100 and
  // gives 2022. A newer release has to go in above these.
  if (v.dwBuildNumber >= 26100) return "Windows Server 2025";
  if (v.dwBuildNumber >= 20348) return "Windows Server 2022";
  if (v.dwBuildNumber >= 17763) return "Windows Server 2019";
  if (v.dwBuildNumber >= 14393) return "Windows Server 2016";
  return "Windows Server";
}

// A 64-bit program runs only on 64-bit Windows. A 32-bit one asks whether it runs under WOW64, and
// a failed query counts as 32-bit.
bool On64BitWindows() {
  if (sizeof(void*) == 8) return true;
  BOOL wow64 = FALSE;
  return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

std::string LocalDateTime() {
  SYSTEMTIME utc, local;
  ::GetSystemTime(&utc);
  // The null zone means the one currently set. Only when the conversion fails is the clock read a
  // second time; the rounding in UtcOffsetMinutes absorbs the small gap.
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) ::GetLocalTime(&local);
  const long minutes = UtcOffsetMinutes(utc, local);
  // The sign is printed apart, since a negative number would put a minus into both parts: -210
  // becomes '-', 03 and 30.
  const long away = minutes < 0 ? -minutes : minutes;
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u %c%02ld:%02ld", local.wYear,
                local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                minutes < 0 ? '-' : '+', away / 60, away % 60);
  return text;
}

// RtlGetVersion tells the truth whatever the manifest says; the registry the
// release of Windows 10 and 11 ("23H2"); under Wine, wine_get_version says
// which Wine.
std::string SystemVersion() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  using GetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  using WineVersionFn = const char*(CDECL*)();
  auto get_version = ntdll ? reinterpret_cast<GetVersionFn>(
                                 reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                           : nullptr;
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // get_version is null too when ntdll is, so past this return ntdll can be used for the second
  // GetProcAddress.
  if (!get_version || get_version(&info) != 0) return "Windows (Version unbekannt)";
  // Appends only: a literal put before a temporary string trips GCC 12's
  // -Wrestrict false alarm in optimised 32-bit builds.
  std::string text = WindowsName(info);
  if (text.empty()) text = "Windows";
  if (info.dwMajorVersion >= 10) {
    std::wstring release = CurrentVersionValue(L"DisplayVersion");
    // Earlier releases of Windows 10 have no DisplayVersion and are told apart by ReleaseId.
    if (release.empty()) release = CurrentVersionValue(L"ReleaseId");
    if (!release.empty()) {
      text += ' ';
      text += Utf8FromWide(release);
    }
  } else if (info.wServicePackMajor > 0) {
    text += " SP";
    text += std::to_string(info.wServicePackMajor);
  }
  text += On64BitWindows() ? ", 64 Bit (" : ", 32 Bit (";
  text += std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
          std::to_string(info.dwBuildNumber);
  auto wine_version = reinterpret_cast<WineVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
  if (wine_version) {
    text += ", Wine ";
    text += wine_version();
  }
  text += ')';
  return text;
}

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = L"";
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  // On success size is the length without the terminator, so it can bound the string.
  return ::GetComputerNameW(name, &size) ? Utf8FromWide(std::wstring(name, size)) : "";
}

std::string UserName() {
  wchar_t name[257] = L"";  // UNLEN + 1
  DWORD size = 257;
  // Unlike GetComputerNameW, this call counts the terminator in size, so the text is taken up to
  // its null instead.
  return ::GetUserNameW(name, &size) ? Utf8FromWide(name) : "";
}

std::string Elevation() {
  HANDLE opened = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) return "Rechte unbekannt";
  const win32::OwnedHandle token(opened);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size))
    return "Rechte unbekannt";
  // This describes the process's token, not the account: an administrator's program started
  // without elevation under UAC gives "ohne Administratorrechte".
  return elevation.TokenIsElevated ? "als Administrator" : "ohne Administratorrechte";
}

std::string ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    // A path that does not fit is cut and the length returned equals the buffer size, so only a
    // smaller length is complete. 259 characters fit the first buffer of 260; a longer path is
    // tried again with 520.
    if (length < path.size()) {
      path.resize(length);
      return Utf8FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string SystemErrorMessage(int code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the call stores a pointer to memory it allocated, hence the cast of
  // buffer's address and the LocalFree after copying. IGNORE_INSERTS leaves placeholders such as
  // %1 alone, as no arguments are passed for them.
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
