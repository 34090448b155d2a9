#include <sys/utsname.h>

#include <cstring>
#include <ctime>

#include "system_info.h"

namespace qnl {

std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string SystemVersion() {
  utsname name{};
  if (uname(&name) != 0) return "unbekannt";
  return std::string(name.sysname) + " " + name.release;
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
