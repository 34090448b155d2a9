/*
 * Runs old 184-byte records through RecordConverter and inspects the new 11824-byte record it
 * builds. Convert fills the converter's own target, passing the notes through a NotesStager on the
 * way, and EmitInto copies the result into a caller's buffer. The target lives on from one Convert
 * to the next, so several tests convert two or more records with one converter to see what stays
 * and what is cleared.
 */
#include "record_converter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "reference_conversion.h"
#include "sample_records.h"

namespace qnl {
namespace {

using testing::EncodeOldRecord;
using testing::OldRecord;

// Returns the whole notes area, 10001 bytes from offset 123, zeros included, so that a comparison
// also catches bytes left behind the text.
std::string Memo(const RecordConverter& converter) {
  return std::string(reinterpret_cast<const char*>(converter.target().bytes() + 123), 10001);
}

// The notes end at their first zero byte, and nothing after it may reach the new record: "a\0cde"
// leaves just "a". Strings with a zero inside are built with an explicit length, as a plain
// literal would end there.
TEST(RecordConverter, NotesRule) {
  struct Case {
    const char* name;
    std::string memo;
    std::string expected_start;  // the rest of the area is zero
  } cases[] = {
      {"three characters", "abc", std::string("abc\0", 4)},
      {"empty", "", ""},
      {"zero as second character", std::string("a\0cde", 5), std::string("a\0", 2)},
      {"zero as first character", std::string("\0bc", 3), ""},
      {"full slot of 41 bytes", std::string(41, 'm'), std::string(41, 'm') + '\0'},
      {"every high byte", "\x80\x81\x8D\x8F\x90\x9D\xE4\xFF", "\x80\x81\x8D\x8F\x90\x9D\xE4\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh converter for each case keeps the notes of one from showing up in the next.
    RecordConverter converter;
    TextControlStager notes;
    OldRecord r;
    r.memo = c.memo;
    converter.Convert(reinterpret_cast<const unsigned char*>(EncodeOldRecord(r).data()), notes);
    std::string expected = c.expected_start;
    expected.resize(10001, '\0');
    EXPECT_EQ(Memo(converter), expected);
  }
}

// The second record has no notes, so a conversion that wrote only the new text would leave the 40
// characters of the first in place.
TEST(RecordConverter, EmptyNotesClearTheWholeAreaLeftByAnEarlierRecord) {
  RecordConverter converter;
  TextControlStager notes;
  OldRecord first, second;
  first.memo = std::string(40, 'n');
  converter.Convert(reinterpret_cast<const unsigned char*>(EncodeOldRecord(first).data()), notes);
  converter.Convert(reinterpret_cast<const unsigned char*>(EncodeOldRecord(second).data()), notes);
  EXPECT_EQ(Memo(converter), std::string(10001, '\0'));
}

TEST(RecordConverter, NotesPassThroughTheStagingControl) {
  struct Shouting final : NotesStager {
    std::u16string StageNotes(const std::u16string& text) override {
      std::u16string out = text;
      // Capitals in the result prove that the converter stores what StageNotes returns and not the
      // text it passed in.
      for (char16_t& c : out) c = c >= u'a' && c <= u'z' ? c - 32 : c;
      return out;
    }
  } notes;
  RecordConverter converter;
  OldRecord r;
  r.memo = "leise";
  converter.Convert(reinterpret_cast<const unsigned char*>(EncodeOldRecord(r).data()), notes);
  EXPECT_EQ(Memo(converter).substr(0, 6), std::string("LEISE\0", 6));
}

TEST(RecordConverter, MovesSlotsAndValuesAndKeepsStaleSlotTails) {
  // One converter takes both records, because the stale tail checked below comes from the first.
  RecordConverter converter;
  TextControlStager notes;
  OldRecord first, second;
  first.text1 = "Elf Zeichen";  // 11 characters
  second.text1 = "fuenf";
  second.text2 = std::string(25, 'z');
  second.kurz1 = "1234567890";
  second.text5 = std::string(17, 'q');
  // Includes zero and high bytes, which a conversion treating the value as text would change.
  second.wert1 = {0xFF, 0x00, 0x80, 0x7F, 0x01, 0xFE, 0x00, 0xAA};
  converter.Convert(reinterpret_cast<const unsigned char*>(EncodeOldRecord(first).data()), notes);
  converter.Convert(reinterpret_cast<const unsigned char*>(EncodeOldRecord(second).data()), notes);
  const Satz8_00& t = converter.target();
  EXPECT_EQ(t.ReadSlot(Satz8_00::Text1), "fuenf");
  // Byte 0 is the length, so character 6 sits at offset 6. "fuenf" overwrites characters 1 to 5 of
  // "Elf Zeichen" and "eichen" remains.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.bytes() + 6), 6), "eichen")
      << "characters 6 to 11 of the first value stay behind the length";
  EXPECT_EQ(t.ReadSlot(Satz8_00::Text2), std::string(25, 'z'));
  EXPECT_EQ(t.ReadSlot(Satz8_00::Kurz1), "1234567890");
  EXPECT_EQ(t.ReadSlot(Satz8_00::Text5), std::string(17, 'q'));
  EXPECT_EQ(std::memcmp(t.FieldBytes(Satz8_00::Wert1), second.wert1.data(), 8), 0);
}

TEST(RecordConverter, EmittedRecordsEqualTheLiteralRecordByRecordConversion) {
  std::string old_file = testing::PlausibleOldFile(100, 7);
  // A few damaged slots and odd notes among them.
  old_file[5 * 184 + 0] = static_cast<char>(200);
  old_file[9 * 184 + 166] = static_cast<char>(255);
  old_file[12 * 184 + 78] = static_cast<char>(41);
  RecordConverter converter;
  TextControlStager notes;
  // From the fifth record on, a slot still holds the record emitted four rounds before: record 5
  // goes into slot 1 over record 1. EmitInto has to overwrite whatever may differ between the two.
  std::string slots(4 * 11824, '\0');  // reused round-robin, as the batches do
  std::string emitted;
  for (std::size_t i = 0; i < 100; ++i) {
    converter.Convert(reinterpret_cast<const unsigned char*>(&old_file[i * 184]), notes);
    char* slot = &slots[(i % 4) * 11824];
    converter.EmitInto(reinterpret_cast<unsigned char*>(slot));
    emitted.append(slot, 11824);
  }
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both strings of over a million bytes
  // on a mismatch.
  EXPECT_TRUE(emitted == testing::ReferenceConversion(old_file));
}

// EmitInto copies only the bytes a conversion can change; a buffer holding
// anything else would be written out with it. Debug builds stop there.
TEST(RecordConverterDeathTest, EmitIntoABufferWithStrayBytesStopsADebugBuild) {
  RecordConverter converter;
  TextControlStager notes;
  const std::string old_record = testing::PlausibleOldFile(1, 2);
  converter.Convert(reinterpret_cast<const unsigned char*>(old_record.data()), notes);
  std::string out(11824, '\0');
  out[11000] = 'x';  // among the zeroed values, which EmitInto never copies
  // With NDEBUG set the macro merely runs the statement and expects no death, so the test passes
  // in release builds too.
  EXPECT_DEBUG_DEATH(converter.EmitInto(reinterpret_cast<unsigned char*>(out.data())), "");
}

}  // namespace
}  // namespace qnl
