// Text conversions: record bytes (Windows-1252) and the program's Unicode text.
//
// Windows-1252 is decoded by a table of our own, never the host's locale. Every
// byte value maps to a distinct code point (the five bytes the code page leaves
// undefined map to the C1 controls of the same value), so decoding and encoding
// again gives back the very same bytes.
#pragma once

#include <string>
#include <string_view>

namespace qnl {

std::u16string DecodeWindows1252(std::string_view bytes);
// Characters the code page cannot hold become '?'.
std::string EncodeWindows1252(std::u16string_view text);

// UTF-8 <-> UTF-16 for file names and messages; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace qnl
