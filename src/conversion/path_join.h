// Names and the directories they lie in, for the core's UTF-8 paths and the
// window's wide ones.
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

// The last name of a path: what follows its last \ or /, or a drive's colon
// (D:quirnel.qnl); the whole path where there is none.
template <typename Char>
std::basic_string_view<Char> LeafOf(std::basic_string_view<Char> path) {
  auto letter = [](Char c) {
    return (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z'));
  };
  std::size_t start = path.size() >= 2 && letter(path[0]) && path[1] == Char(':') ? 2 : 0;
  for (std::size_t i = start; i < path.size(); ++i)
    if (path[i] == Char('/') || path[i] == Char('\\')) start = i + 1;
  return path.substr(start);
}

inline std::string_view LeafOf(std::string_view path) { return LeafOf<char>(path); }
inline std::wstring_view LeafOf(std::wstring_view path) { return LeafOf<wchar_t>(path); }

}  // namespace qnl
