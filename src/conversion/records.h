// The two record layouts of the data file: Satz3_00 (versions 3.xx and 4.xx,
// 184 bytes) and Satz8_00 (version 8, 11824 bytes).
//
// A record is a plain byte buffer of its exact size; fields are (offset, size,
// kind) entries of a table that reads like the layout it implements. The tables
// are checked at compile time against the alignment rules: 8-byte values on
// offsets divisible by 8, 4-byte values on offsets divisible by 4, gaps only
// where alignment makes them, and a record size that is a multiple of 8.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace qnl {

enum class FieldKind {
  kStringSlot,  // byte 0 holds the length L, bytes 1..L the characters
  kZeroText,    // characters ended by a zero byte
  kValue8,      // eight raw bytes
  kValue4,      // four raw bytes
};

struct Field {
  std::size_t offset;
  std::size_t size;
  FieldKind kind;

  constexpr std::size_t end() const { return offset + size; }
  constexpr std::size_t alignment() const {
    return kind == FieldKind::kValue8 ? 8 : kind == FieldKind::kValue4 ? 4 : 1;
  }
};

template <std::size_t Size>
class Record {
 public:
  static constexpr std::size_t kSize = Size;

  unsigned char* bytes() { return bytes_.data(); }
  const unsigned char* bytes() const { return bytes_.data(); }

  // The characters of a string slot. A length byte beyond the slot (a damaged
  // record) is clamped to the slot, so no read leaves the record.
  std::string_view ReadSlot(Field slot) const {
    std::size_t length = std::min<std::size_t>(bytes_[slot.offset], slot.size - 1);
    return {reinterpret_cast<const char*>(&bytes_[slot.offset + 1]), length};
  }

  // Stores min(length, capacity) characters; the rest of the slot keeps what it
  // held.
  void WriteSlot(Field slot, std::string_view value, std::size_t capacity) {
    std::size_t length = std::min({value.size(), capacity, slot.size - 1});
    bytes_[slot.offset] = static_cast<unsigned char>(length);
    std::memcpy(&bytes_[slot.offset + 1], value.data(), length);
  }

  void ClearSlot(Field slot) { bytes_[slot.offset] = 0; }

  // Stores at most limit characters and a zero byte; the rest of the area keeps
  // what it held.
  void WriteZeroText(Field area, std::string_view value, std::size_t limit) {
    std::size_t length = std::min({value.size(), limit, area.size - 1});
    std::memcpy(&bytes_[area.offset], value.data(), length);
    bytes_[area.offset + length] = 0;
  }

  void Zero(Field field) { std::memset(&bytes_[field.offset], 0, field.size); }

  void CopyField(Field to, const unsigned char* from) {
    std::memcpy(&bytes_[to.offset], from, to.size);
  }
  const unsigned char* FieldBytes(Field field) const { return &bytes_[field.offset]; }

 private:
  std::array<unsigned char, Size> bytes_{};
};

// True when the fields follow one another as the alignment rules demand and
// the record ends on the next multiple of 8.
template <std::size_t N>
constexpr bool IsPackedLayout(const std::array<Field, N>& fields, std::size_t record_size) {
  std::size_t at = 0;
  for (const Field& f : fields) {
    std::size_t aligned = (at + f.alignment() - 1) / f.alignment() * f.alignment();
    if (f.offset != aligned || f.size == 0) return false;
    if (f.kind == FieldKind::kValue8 && f.size != 8) return false;
    if (f.kind == FieldKind::kValue4 && f.size != 4) return false;
    at = f.end();
  }
  return record_size % 8 == 0 && (at + 7) / 8 * 8 == record_size;
}

constexpr FieldKind kSlot = FieldKind::kStringSlot;
constexpr FieldKind kText = FieldKind::kZeroText;
constexpr FieldKind kV8 = FieldKind::kValue8;
constexpr FieldKind kV4 = FieldKind::kValue4;

struct Satz3_00 : Record<184> {
  static constexpr Field Text1{0, 26, kSlot};
  static constexpr Field Text2{26, 26, kSlot};
  static constexpr Field Text3{52, 26, kSlot};
  static constexpr Field Memo{78, 42, kSlot};
  static constexpr Field Wert1{120, 8, kV8};
  static constexpr Field Kurz1{128, 11, kSlot};
  static constexpr Field Kurz2{139, 11, kSlot};
  static constexpr Field Text4{150, 16, kSlot};
  static constexpr Field Text5{166, 18, kSlot};

  static constexpr std::array kFields = {Text1, Text2, Text3, Memo, Wert1,
                                         Kurz1, Kurz2, Text4, Text5};
};

struct Satz8_00 : Record<11824> {
  static constexpr Field Text1{0, 41, kSlot};
  static constexpr Field Text2{41, 41, kSlot};
  static constexpr Field Text3{82, 41, kSlot};
  static constexpr Field Memo{123, 10001, kText};
  static constexpr Field Wert1{10128, 8, kV8};
  static constexpr Field Wert2{10136, 8, kV8};
  static constexpr Field Wert3{10144, 8, kV8};
  static constexpr Field Wert4{10152, 8, kV8};
  static constexpr Field Wert5{10160, 8, kV8};
  static constexpr Field Wert6{10168, 8, kV8};
  static constexpr Field Wert7{10176, 8, kV8};
  static constexpr Field Kurz1{10184, 11, kSlot};
  static constexpr Field Kurz2{10195, 11, kSlot};
  static constexpr Field Text4{10206, 41, kSlot};
  static constexpr Field Text5{10247, 41, kSlot};
  static constexpr Field Text6{10288, 41, kSlot};
  static constexpr Field Text7{10329, 41, kSlot};
  static constexpr Field Text8{10370, 41, kSlot};
  static constexpr Field Text9{10411, 41, kSlot};
  static constexpr Field Text10{10452, 41, kSlot};
  static constexpr Field Lang1{10493, 256, kSlot};
  static constexpr Field Lang2{10749, 256, kSlot};
  static constexpr Field Lang3{11005, 256, kSlot};
  static constexpr Field Lang4{11261, 256, kSlot};
  static constexpr Field Mittel1{11517, 61, kSlot};
  static constexpr Field Mittel2{11578, 61, kSlot};
  static constexpr Field Mittel3{11639, 61, kSlot};
  static constexpr Field Mittel4{11700, 64, kSlot};
  static constexpr Field Zahl1{11764, 4, kV4};
  static constexpr Field Zahl2{11768, 4, kV4};
  static constexpr Field Zahl3{11772, 4, kV4};
  static constexpr Field Zahl4{11776, 4, kV4};
  static constexpr Field Zahl5{11780, 4, kV4};
  static constexpr Field Zahl6{11784, 4, kV4};
  static constexpr Field Zahl7{11788, 4, kV4};
  static constexpr Field Zahl8{11792, 4, kV4};
  static constexpr Field Zahl9{11796, 4, kV4};
  static constexpr Field Zahl10{11800, 4, kV4};
  static constexpr Field Zahl11{11804, 4, kV4};
  static constexpr Field Zahl12{11808, 4, kV4};
  static constexpr Field Zahl13{11812, 4, kV4};
  static constexpr Field Zahl14{11816, 4, kV4};

  static constexpr std::array kFields = {
      Text1, Text2, Text3,   Memo,    Wert1,   Wert2,   Wert3,  Wert4,  Wert5,  Wert6, Wert7,
      Kurz1, Kurz2, Text4,   Text5,   Text6,   Text7,   Text8,  Text9,  Text10, Lang1, Lang2,
      Lang3, Lang4, Mittel1, Mittel2, Mittel3, Mittel4, Zahl1,  Zahl2,  Zahl3,  Zahl4, Zahl5,
      Zahl6, Zahl7, Zahl8,   Zahl9,   Zahl10,  Zahl11,  Zahl12, Zahl13, Zahl14};
};

static_assert(sizeof(Satz3_00) == 184 && sizeof(Satz8_00) == 11824);
static_assert(IsPackedLayout(Satz3_00::kFields, Satz3_00::kSize));
static_assert(IsPackedLayout(Satz8_00::kFields, Satz8_00::kSize));
static_assert(Satz8_00::Memo.end() == 10124 && Satz8_00::Wert1.offset == 10128,
              "four gap bytes between Memo and Wert1");
static_assert(Satz8_00::Zahl14.end() == 11820, "four gap bytes at the end of the record");

}  // namespace qnl
