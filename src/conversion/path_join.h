// Names and the directories they lie in, for the core's UTF-8 paths and the
// window's wide ones.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The names a path is made of: "\" and "/" both separate, and separators in a
// row or at either end make no empty names.
inline std::vector<std::string> PathNames(std::string_view path) {
  std::vector<std::string> names;
  std::string name;
  for (char c : path) {
    if (c != '\\' && c != '/') {
      name += c;
    } else if (!name.empty()) {
      names.push_back(std::move(name));
      name.clear();
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

// Whether a path (its PathNames) is a folder or lies in it, on whole names and
// without regard to the case of ASCII letters, as Windows folds them for the
// folders compared so. No path lies in an empty folder.
inline bool LiesIn(const std::vector<std::string>& path, const std::vector<std::string>& folder) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto same = [&](const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
  };
  return !folder.empty() && path.size() >= folder.size() &&
         std::equal(folder.begin(), folder.end(), path.begin(), same);
}

}  // namespace qnl
