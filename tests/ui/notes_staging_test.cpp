// Memo2 skips setting notes equal to the text it already holds. What it then
// gives back must still be the record's own notes, whatever came before.
#include <gtest/gtest.h>

#include "codepage.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "window_fixture.h"

namespace qnl::ui::testing {
namespace {

using namespace std::string_literals;
using NotesStagingTest = WindowTest;

// Each record's notes after those of the record before: empty while the
// control still holds its first text, equal, empty after empty, equal only up
// to a NUL, a NUL first.
TEST_F(NotesStagingTest, ARunWithRepeatedNotesConvertsAsRecordByRecord) {
  const std::string notes[] = {"",
                               "Memo2",
                               "Memo2",
                               "",
                               "",
                               "R\374ckruf erbeten",
                               "R\374ckruf erbeten",
                               "",
                               "R\374ckruf erbeten",
                               "ab\0cd"s,
                               "ab",
                               "ab\0xy"s,
                               "\0ab"s,
                               "",
                               "Termin\r\nverschoben",
                               "Termin\r\nverschoben",
                               "Termin"};
  std::string original;
  for (const std::string& memo : notes) {
    qnl::testing::OldRecord record;
    record.text1 = "Vogt";
    record.memo = memo;
    original += qnl::testing::EncodeOldRecord(record);
  }
  Write("quirnel.qnl", original);
  TForm1& f = Open();
  Click(f.Button3);
  ClickEntry(L"quirnel.qnl");
  Click(f.Button1);
  ASSERT_EQ(Text(f.Panel3.hwnd()), L"Datei wurde konvertiert");
  EXPECT_EQ(File("quirnel.qnl"), qnl::testing::ReferenceConversion(original));
}

TEST_F(NotesStagingTest, GivesBackEachTextAfterAnEqualOrEmptyOne) {
  TForm1& f = Open();
  const std::u16string texts[] = {u"",       u"Memo2",  u"Memo2",   u"",      u"",
                                  u"a\r\nb", u"a\r\nb", u"ab\0cd"s, u"ab",    u"ab",
                                  u"\0ab"s,  u"",       u"\u20ac",  u"\u20ac"};
  for (const std::u16string& text : texts) {
    const std::u16string expected = text.substr(0, text.find(u'\0'));
    EXPECT_EQ(f.StageNotes(text), expected);
    EXPECT_EQ(Text(f.Memo2), std::wstring(expected.begin(), expected.end()));
  }
  EXPECT_FALSE(Visible(f.Memo2));
}

}  // namespace
}  // namespace qnl::ui::testing
