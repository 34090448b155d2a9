// UTF-8 to and from the wide strings of the Windows API, which are UTF-16 there.
#pragma once

#include <string>
#include <string_view>

#include "codepage.h"

namespace qnl {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide text is UTF-16 only on Windows");

inline std::wstring WideFromUtf8(std::string_view text) {
  const std::u16string wide = Utf8ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string Utf8FromWide(std::wstring_view text) {
  return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace qnl
