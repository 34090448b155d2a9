#include <sys/utsname.h>

#include <cstring>
#include <type_traits>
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

std::string SystemErrorMessage(int code) {
  char buffer[256] = "";
  // The GNU variant may return a static text instead of filling the buffer.
  const auto result = strerror_r(code, buffer, sizeof buffer);
  if constexpr (std::is_same_v<decltype(result), char*>)
    return result;
  else
    return result == 0 ? std::string(buffer) : std::string("unbekannter Fehler");
}

}  // namespace qnl
