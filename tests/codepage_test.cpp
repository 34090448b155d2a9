/*
 * Pins down the text conversions between Windows-1252, UTF-8 and UTF-16: what must survive a round
 * trip, and what replaces characters or bytes that cannot be converted.
 */
#include "codepage.h"

#include <gtest/gtest.h>

#include <set>

namespace qnl {
namespace {

TEST(Windows1252, EveryByteSurvivesDecodeAndEncodeAndMapsToItsOwnCodePoint) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::u16string text = DecodeWindows1252(all);
  ASSERT_EQ(text.size(), 256u);
  // A set drops duplicates, so 256 entries mean no two bytes share a code point.
  EXPECT_EQ(std::set<char16_t>(text.begin(), text.end()).size(), 256u);
  EXPECT_EQ(EncodeWindows1252(text), all);
}

TEST(Windows1252, DecodesTheCodePageNotLatin1) {
  // The last five bytes have no character in the code page and keep their own number as code
  // point.
  struct Case {
    unsigned char byte;
    char16_t code;
  } cases[] = {{0x41, u'A'},   {0x80, u'€'},   {0x84, u'„'},   {0x93, u'“'},
               {0x9F, u'Ÿ'},   {0xE4, u'ä'},   {0xDF, u'ß'},   {0x81, 0x0081},
               {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(DecodeWindows1252(std::string(1, static_cast<char>(c.byte))),
              std::u16string(1, c.code));
  }
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // The literal is split because "\x80b" would be read as one hex escape.
  EXPECT_EQ(EncodeWindows1252(u"a中€b"),
            "a?\x80"
            "b");
}

TEST(Utf8, RoundTripsAndReplacesInvalidSequences) {
  EXPECT_EQ(Utf8ToUtf16("Grüße €"), u"Grüße €");
  EXPECT_EQ(Utf16ToUtf8(u"Grüße €"), "Grüße €");
  // U+1F600 lies beyond 16 bits and needs a surrogate pair in between.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");            // cut short
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
}

}  // namespace
}  // namespace qnl
