/*
 * Pins the byte layout of the two record types and the accessors that work on it. Expected offsets
 * and sizes are written out as numbers, so a shifted field shows up here. The accessor tests write
 * through a record's methods and then look at bytes() too, because reading back alone would miss
 * bytes left over or overwritten.
 */
#include "records.h"

#include <gtest/gtest.h>

#include <string>

namespace qnl {
namespace {

TEST(RecordLayouts, FieldsSitWhereTheDataFileHasThem) {
  struct Case {
    Field field;
    std::size_t offset, size;
  } cases[] = {
      {Satz3_00::Memo, 78, 42},      {Satz3_00::Wert1, 120, 8},     {Satz3_00::Text5, 166, 18},
      {Satz8_00::Memo, 123, 10001},  {Satz8_00::Wert1, 10128, 8},   {Satz8_00::Kurz1, 10184, 11},
      {Satz8_00::Text10, 10452, 41}, {Satz8_00::Lang4, 11261, 256}, {Satz8_00::Mittel4, 11700, 64},
      {Satz8_00::Zahl1, 11764, 4},   {Satz8_00::Zahl14, 11816, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.field.offset, c.offset);
    EXPECT_EQ(c.field.size, c.size);
  }
  EXPECT_EQ(Satz3_00::kSize, 184u);
  // Zahl14 ends at 11816 + 4 = 11820; the record is padded to the next multiple of 8.
  EXPECT_EQ(Satz8_00::kSize, 11824u);
}

TEST(RecordLayouts, PackingCheckRejectsMisplacedFields) {
  // Only the offset is wrong: 3 + 8 = 11 still rounds up to 16.
  constexpr std::array misaligned = {Field{0, 3, kSlot}, Field{3, 8, kV8}};
  constexpr std::array gap = {Field{0, 3, kSlot}, Field{5, 3, kSlot}};
  constexpr std::array good = {Field{0, 3, kSlot}, Field{8, 8, kV8}};
  EXPECT_FALSE(IsPackedLayout(misaligned, 16));
  EXPECT_FALSE(IsPackedLayout(gap, 8));
  EXPECT_FALSE(IsPackedLayout(good, 24));  // the record must end on the next multiple of 8
  EXPECT_TRUE(IsPackedLayout(good, 16));
}

TEST(StringSlots, ReadWriteAndClearKeepTheBytesBehindTheLength) {
  Satz8_00 record;
  EXPECT_EQ(record.ReadSlot(Satz8_00::Text1), "");

  // Byte 0 holds the length and the text fills bytes 1 to 40, so the 45 characters are cut to the
  // limit.
  record.WriteSlot(Satz8_00::Text1, std::string(45, 'x'), 40);
  EXPECT_EQ(record.bytes()[0], 40);
  EXPECT_EQ(record.ReadSlot(Satz8_00::Text1), std::string(40, 'x'));
  EXPECT_EQ(record.bytes()[41], 0) << "the next field is untouched";

  record.WriteSlot(Satz8_00::Text1, "abc", 40);
  EXPECT_EQ(record.ReadSlot(Satz8_00::Text1), "abc");
  EXPECT_EQ(record.bytes()[4], 'x') << "the old tail stays behind the new length";

  record.ClearSlot(Satz8_00::Text1);
  EXPECT_EQ(record.ReadSlot(Satz8_00::Text1), "");
  EXPECT_EQ(record.bytes()[1], 'a');
}

TEST(StringSlots, DamagedLengthIsClampedToTheSlot) {
  Satz3_00 record;
  record.bytes()[Satz3_00::Text5.offset] = 255;  // the last slot: 17 characters fit
  EXPECT_EQ(record.ReadSlot(Satz3_00::Text5).size(), 17u);
  // The clamp follows each slot's own size, here 25 characters plus the length byte.
  record.bytes()[Satz3_00::Text1.offset] = 200;
  EXPECT_EQ(record.ReadSlot(Satz3_00::Text1).size(), 25u);
}

TEST(ZeroTerminatedText, WritesUpToTheLimitAndAZero) {
  Satz8_00 record;
  record.WriteZeroText(Satz8_00::Memo, "Hallo Welt", 10000);
  record.WriteZeroText(Satz8_00::Memo, "Moin", 10000);
  const char* memo = reinterpret_cast<const char*>(record.bytes() + 123);
  EXPECT_STREQ(memo, "Moin");
  // "Moin" and its zero take indexes 0 to 4; index 6 is still from "Hallo Welt".
  EXPECT_EQ(memo[6], 'W') << "bytes behind the terminator keep their value";

  // The limit counts characters without the zero, which lands at index 3.
  record.WriteZeroText(Satz8_00::Memo, "abcdef", 3);
  EXPECT_STREQ(memo, "abc");

  // Unlike ClearSlot, this wipes the whole field; the explicit length makes the comparison go past
  // the first zero.
  record.Zero(Satz8_00::Memo);
  EXPECT_EQ(std::string(memo, 10001), std::string(10001, '\0'));
}

}  // namespace
}  // namespace qnl
