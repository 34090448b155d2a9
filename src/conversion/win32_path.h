// Paths as Windows resolves them, each call given a buffer that grows to the
// size it asks for, and as the file API is to get them past MAX_PATH. For
// Win32 code only (the backend, the programs, their tests).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "long_path.h"

namespace qnl::win32 {

static_assert(kMaxPath == MAX_PATH);

// The text call writes: call(buffer, size) gives the length written, or the
// size needed (terminator included) when the buffer is too small, or 0 on
// failure; "" then.
template <typename Call>
std::wstring GrowingText(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return {};
    const bool fits = length < text.size();
    text.resize(length);
    if (fits) return text;
  }
}

// path made absolute and normalised (GetFullPathNameW, which works past
// MAX_PATH too); "" where it cannot be.
inline std::wstring FullPath(const std::wstring& path) {
  return GrowingText([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr);
  });
}

// path as the wide file API is to get it: with the \\?\ prefix from limit on
// (long_path.h), as given below it.
inline std::wstring ApiPath(const std::wstring& path, std::size_t limit = kMaxPath) {
  return LongPathForm(path, FullPath(path), limit);
}

// path made absolute (a share keeps its \\server\share) with the long names,
// as the known folders are written (C:\PROGRA~1 would not match them): the
// absolute path alone where the long names cannot be read (a folder that does
// not exist), path itself where even that fails. "" stands for the current
// directory. The prefix that reaches the long names of a long path stays out.
inline std::wstring LongFullPath(const std::wstring& path) {
  std::wstring full = FullPath(path.empty() ? L"." : path);
  if (full.empty()) return path;
  const std::wstring asked = LongPathForm(full, full);
  std::wstring long_path = GrowingText(
      [&](wchar_t* buffer, DWORD size) { return ::GetLongPathNameW(asked.c_str(), buffer, size); });
  if (long_path.empty()) return full;
  return asked == full ? long_path : WithoutLongPathPrefix(long_path);
}

// The folder for temporary files, as GetTempPathW gives it (ending in \).
inline std::wstring TemporaryFolder() {
  return GrowingText([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
}

}  // namespace qnl::win32
