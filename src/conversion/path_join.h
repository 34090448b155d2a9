// A name inside a directory, for the core's UTF-8 paths and the window's wide ones.
#pragma once

#include <string>
#include <string_view>

namespace qnl {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// "" stands for the current directory; a directory that already ends in a
// separator, such as the root C:\, gets no second one.
template <typename Char>
std::basic_string<Char> JoinPath(std::basic_string_view<Char> directory,
                                 std::basic_string_view<Char> name) {
  std::basic_string<Char> path(directory);
  if (!path.empty() && path.back() != Char('/') && path.back() != Char('\\'))
    path += Char(kPathSeparator);
  path += name;
  return path;
}

inline std::string JoinPath(std::string_view directory, std::string_view name) {
  return JoinPath<char>(directory, name);
}

inline std::wstring JoinPath(std::wstring_view directory, std::wstring_view name) {
  return JoinPath<wchar_t>(directory, name);
}

}  // namespace qnl
