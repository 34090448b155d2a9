// When a Windows path needs the \\?\ prefix that takes the wide file API past
// MAX_PATH. Free of <windows.h>, so that the rule is tested on every build.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace qnl {

// What a path may hold without the prefix, its terminator included: MAX_PATH,
// and for CreateDirectoryW room left for an 8.3 name.
inline constexpr std::size_t kMaxPath = 260;
inline constexpr std::size_t kMaxDirectoryPath = 248;

// The path to hand to the file API for given, whose absolute form is full (as
// GetFullPathNameW writes it: backslashes, no . or ..). Given itself while it
// and full fit within limit, so that a relative path stays relative; past that,
// full with the prefix, \\?\UNC\ for a share, since the system takes such a
// path as it stands. A path that already has a prefix, or whose absolute form
// is unknown (""), stays as given.
inline std::wstring LongPathForm(std::wstring_view given, std::wstring_view full,
                                 std::size_t limit = kMaxPath) {
  auto prefixed = [](std::wstring_view path) {
    return path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\");
  };
  if (std::max(given.size(), full.size()) < limit || prefixed(given) || prefixed(full))
    return std::wstring(given);
  const bool share = full.starts_with(L"\\\\");
  const bool drive = full.size() >= 3 && full[1] == L':' && full[2] == L'\\';
  if (share) return L"\\\\?\\UNC\\" + std::wstring(full.substr(2));
  if (drive) return L"\\\\?\\" + std::wstring(full);
  return std::wstring(given);
}

// The path as the user wrote it, without the prefix that LongPathForm adds.
inline std::wstring WithoutLongPathPrefix(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + std::wstring(path.substr(8));
  if (path.starts_with(L"\\\\?\\")) return std::wstring(path.substr(4));
  return std::wstring(path);
}

}  // namespace qnl
