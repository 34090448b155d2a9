#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "system_info.h"

namespace qnl {

std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return "";
  char text[32] = "";
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  const long minutes = local.tm_gmtoff / 60;
  const long away = minutes < 0 ? -minutes : minutes;
  char offset[48];
  std::snprintf(offset, sizeof offset, " %c%02ld:%02ld", minutes < 0 ? '-' : '+', away / 60,
                away % 60);
  return std::string(text) + offset;
}

std::string SystemVersion() {
  utsname name{};
  if (uname(&name) != 0) return "unbekannt";
  return std::string(name.sysname) + ", " + std::to_string(sizeof(void*) * 8) + " Bit (" +
         name.release + ", " + name.machine + ")";
}

std::string ComputerName() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string UserName() {
  if (const passwd* user = getpwuid(geteuid())) return user->pw_name;
  const char* name = std::getenv("USER");
  return name ? name : "";
}

std::string Elevation() {
  return geteuid() == 0 ? "als Administrator" : "ohne Administratorrechte";
}

std::string ProgramPath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : path.string();
}

namespace {

// strerror_r comes in two variants: the XSI one fills the buffer and returns 0,
// the GNU one may return a static text instead. The overload for its result
// takes the text from where that variant put it.
[[maybe_unused]] std::string ErrorText(int result, const char* buffer) {
  return result == 0 ? buffer : "unbekannter Fehler";
}
[[maybe_unused]] std::string ErrorText(const char* result, const char*) { return result; }

}  // namespace

std::string SystemErrorMessage(int code) {
  char buffer[256] = "";
  return ErrorText(strerror_r(code, buffer, sizeof buffer), buffer);
}

}  // namespace qnl
