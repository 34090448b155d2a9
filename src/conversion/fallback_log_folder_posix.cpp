#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "fallback_log_folder.h"

namespace qnl {
namespace {

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* user = getpwuid(geteuid());
  return user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/' ? user->pw_dir : "";
}

}  // namespace

std::string FallbackLogDirectory() {
  // A relative XDG_STATE_HOME is invalid and ignored, as the XDG rules say.
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string folder;
  if (state != nullptr && state[0] == '/') {
    folder = state;
  } else {
    const std::string home = HomeDirectory();
    if (home.empty()) return "";
    folder = home + "/.local/state";
  }
  folder += "/quirnel-konverter";
  // Each missing folder on the way, for the user alone; what exists stays as it is.
  for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    (void)mkdir(folder.substr(0, at).c_str(), 0700);
  (void)mkdir(folder.c_str(), 0700);
  return folder;
}

}  // namespace qnl
