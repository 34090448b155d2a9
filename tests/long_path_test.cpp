/*
 * Checks the choice between a path as given and its prefixed form, and the way back. The tests
 * pass the full form in as a string, so the table can pair a given path with whatever full form a
 * case needs, an empty one included. Lengths are built from the limits themselves, to sit exactly
 * on either side of them.
 */
#include "long_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qnl {
namespace {

// start, then x up to length characters.
std::wstring Padded(std::wstring start, std::size_t length) {
  // Also cuts a start that is longer than length, so the result has exactly that many characters.
  start.resize(length, L'x');
  return start;
}

std::wstring Slashed(std::wstring path) {
  std::ranges::replace(path, L'\\', L'/');
  return path;
}

// The full forms below are what GetFullPathNameW writes for the given ones.
TEST(LongPathForm, PrefixesTheFullPathFromTheLimitOn) {
  const std::wstring at_limit = Padded(L"C:\\Quirnel\\", kMaxPath);
  const std::wstring below = at_limit.substr(0, kMaxPath - 1);
  const std::wstring past = Padded(L"C:\\Quirnel\\", 300);
  // The part "\\server\praxis\" has 16 characters, which the UNC cases cut off with substr(16) to
  // put their own start before the rest.
  const std::wstring share = Padded(L"\\\\server\\praxis\\", 300);
  // The first 11 characters of past are "C:\Quirnel\"; with them replaced by a detour through
  // dots, the path still resolves to past.
  const std::wstring dotted = L"C:\\Quirnel\\.\\alt\\..\\" + past.substr(11);
  // The last three cases show that the limit passed in decides: the same string gets the prefix as
  // a folder but stays as it is when measured against kMaxPath as a file.
  const std::wstring folder = Padded(L"C:\\Quirnel\\", kMaxDirectoryPath);
  const std::wstring folder_below = folder.substr(0, kMaxDirectoryPath - 1);
  // A prefixed result is built from full, never from given, since dots and forward slashes must be
  // gone by then. "dots, short in full" has 304 characters as given and 111 in full, and still
  // gets the prefix.
  const struct {
    const char* name;
    std::wstring given, full;
    std::size_t limit;
    std::wstring want;
  } cases[] = {
      {"short", L"C:\\Quirnel\\quirnel.qnl", L"C:\\Quirnel\\quirnel.qnl", kMaxPath,
       L"C:\\Quirnel\\quirnel.qnl"},
      {"relative", L"quirnel.qnl", L"C:\\Quirnel\\quirnel.qnl", kMaxPath, L"quirnel.qnl"},
      {"current directory", L"", L"", kMaxPath, L""},
      {"one below the limit", below, below, kMaxPath, below},
      {"exactly at the limit", at_limit, at_limit, kMaxPath, L"\\\\?\\" + at_limit},
      {"past it", past, past, kMaxPath, L"\\\\?\\" + past},
      {"relative, past it in full", past.substr(11), past, kMaxPath, L"\\\\?\\" + past},
      {"forward slashes", Slashed(past), past, kMaxPath, L"\\\\?\\" + past},
      {"dots", dotted, past, kMaxPath, L"\\\\?\\" + past},
      {"dots, short in full", Padded(L"C:\\Quirnel\\", 200) + L"\\..\\" + Padded(L"", 100),
       L"C:\\Quirnel\\" + Padded(L"", 100), kMaxPath, L"\\\\?\\C:\\Quirnel\\" + Padded(L"", 100)},
      {"share", share, share, kMaxPath, L"\\\\?\\UNC\\server\\praxis\\" + share.substr(16)},
      {"already prefixed", L"\\\\?\\" + past, L"\\\\?\\" + past, kMaxPath, L"\\\\?\\" + past},
      {"share already prefixed", L"\\\\?\\UNC\\server\\praxis\\" + share.substr(16),
       L"\\\\?\\UNC\\server\\praxis\\" + share.substr(16), kMaxPath,
       L"\\\\?\\UNC\\server\\praxis\\" + share.substr(16)},
      {"device", Padded(L"\\\\.\\pipe\\", 300), Padded(L"\\\\.\\pipe\\", 300), kMaxPath,
       Padded(L"\\\\.\\pipe\\", 300)},
      {"full form unknown", past, L"", kMaxPath, past},
      {"a folder to create, at its limit", folder, folder, kMaxDirectoryPath, L"\\\\?\\" + folder},
      {"a folder to create, below it", folder_below, folder_below, kMaxDirectoryPath, folder_below},
      {"a file as long as that folder", folder, folder, kMaxPath, folder},
  };
  for (const auto& c : cases) EXPECT_EQ(LongPathForm(c.given, c.full, c.limit), c.want) << c.name;
}

// What the user sees keeps the form without the prefix.
TEST(LongPathForm, ComesBackWithoutThePrefix) {
  // The share must come back with its two leading backslashes in place of the UNC form.
  for (const std::wstring& path :
       {Padded(L"C:\\Quirnel\\", 300), Padded(L"\\\\server\\praxis\\", 300)})
    EXPECT_EQ(WithoutLongPathPrefix(LongPathForm(path, path)), path);
  EXPECT_EQ(WithoutLongPathPrefix(L"quirnel.qnl"), L"quirnel.qnl");
}

}  // namespace
}  // namespace qnl
