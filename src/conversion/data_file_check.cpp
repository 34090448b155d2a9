#include "data_file_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "records.h"

namespace qnl {
namespace {

using S8 = Satz8_00;

bool AllZero(const unsigned char* begin, const unsigned char* end) {
  return std::all_of(begin, end, [](unsigned char b) { return b == 0; });
}

// What one layout makes of a file's units (records of its size): the units
// that carry anything, those of them the layout does not allow, and the texts
// in the others.
struct Evidence {
  std::uint64_t carrying = 0;
  std::uint64_t misfit = 0;
  std::uint64_t texts = 0;
  bool Majority() const { return misfit * 2 <= carrying; }
  // A text is likely in the right layout and rare by chance in the wrong one;
  // an impossible unit is rarer still in the right one.
  std::int64_t Score() const {
    return static_cast<std::int64_t>(texts) - 2 * static_cast<std::int64_t>(misfit);
  }
};

// Judges the string slots and the version-8 memo of a unit of which the first
// `present` bytes are there, when it carries anything. A length byte beyond
// its slot, or a whole memo without its terminator, makes the unit impossible.
// An empty slot or memo says nothing; any other is a text, with `whole_texts`
// only when its characters are all there and none of them is zero.
template <std::size_t N>
void Judge(const unsigned char* unit, std::size_t present, const std::array<Field, N>& fields,
           bool whole_texts, Evidence& evidence) {
  if (AllZero(unit, unit + present)) return;
  std::uint64_t texts = 0;
  bool impossible = false;
  for (const Field& f : fields) {
    if (f.offset >= present) break;
    const unsigned char* area = unit + f.offset;
    if (f.kind == FieldKind::kZeroText) {
      const std::size_t there = std::min(f.size, present - f.offset);
      const bool terminated = std::memchr(area, 0, there) != nullptr;
      impossible |= there == f.size && !terminated;
      texts += area[0] != 0 && terminated;
    } else if (f.kind == FieldKind::kStringSlot && area[0] != 0) {
      const std::size_t length = area[0];
      impossible |= length > f.size - 1;
      texts += !whole_texts ||
               (length < present - f.offset && std::memchr(area + 1, 0, length) == nullptr);
    }
  }
  ++evidence.carrying;
  if (impossible)
    ++evidence.misfit;
  else
    evidence.texts += texts;
}

// The alignment gaps of a version-8 record belong to no field: another writer
// may leave anything there, so they are set aside before the record is judged.
void ClearGaps(unsigned char* record, std::size_t present) {
  for (std::size_t begin : {S8::Memo.end(), S8::Zahl14.end()}) {
    const std::size_t end = std::min(begin + 4, present);
    if (begin < end) std::memset(record + begin, 0, end - begin);
  }
}

}  // namespace

// Each layout is tried on its own units: 11824-byte records (the last one may
// be torn) and 184-byte records. Zero bytes fit both layouts and the version-8
// alignment gaps belong to no field: neither is evidence, so a file is what its
// other bytes say, whatever share of it is blank. A length byte beyond its slot
// makes a unit impossible; in random bytes, text or a piece of the other layout
// nearly every unit that is not all zero has one. The old layout must show its
// texts whole, since it is the one that leads to a conversion.
//
// The file is old when most of its old records are possible (a few damaged
// ones convert, clamped), they hold about a text each, and their texts
// outweigh those of the version-8 reading: a version-8 record has its texts
// where that layout keeps its slots, an old file has them in the old slots and
// few at version-8 offsets. Otherwise whole version-8 records that all fit are
// version 8, and records that mostly fit, a whole one among them, are damaged
// or torn version 8; neither is ever converted.
DataFileKind CheckDataFile(RecordFile& file, ReadBlock& block) {
  if (!file.IsOpen()) return DataFileKind::kUnreadable;
  const auto bytes = static_cast<std::uint64_t>(file.SizeInBytes());

  Evidence version8;
  std::uint64_t whole_fitting = 0;
  std::vector<unsigned char> record(S8::kSize);
  for (std::uint64_t at = 0; at < bytes; at += S8::kSize) {
    const std::size_t present =
        static_cast<std::size_t>(std::min<std::uint64_t>(S8::kSize, bytes - at));
    if (file.ReadBytesAt(at, record.data(), present) != present) return DataFileKind::kUnreadable;
    ClearGaps(record.data(), present);
    const std::uint64_t misfit = version8.misfit;
    Judge(record.data(), present, S8::kFields, false, version8);
    whole_fitting += present == S8::kSize && version8.misfit == misfit;
  }
  if (file.Failed()) return DataFileKind::kUnreadable;

  Evidence old;
  file.Rewind();
  while (std::size_t count = file.ReadRecords(block.Record(0), kReadRecords)) {
    if (file.Failed()) return DataFileKind::kUnreadable;
    for (std::size_t i = 0; i < count; ++i)
      Judge(block.Record(i), Satz3_00::kSize, Satz3_00::kFields, true, old);
  }
  if (file.Failed()) return DataFileKind::kUnreadable;  // a failed read ends the loop too

  const bool whole_records = bytes > 0 && bytes % S8::kSize == 0;
  // Nothing but zero bytes, the gaps aside: blank records of either layout, no
  // data a refusal could withhold. Zeros the size makes old records convert;
  // whole version-8 records, or bytes in their gaps, would give a version-8
  // application 64 times as many blank records.
  if (version8.carrying == 0 && (whole_records || old.carrying > 0))
    return DataFileKind::kOnlyZeros;
  const bool old_fits = old.Majority() && !(bytes > 0 && file.SizeInRecords() == 0);
  // A draw goes to old when the size makes whole old records and a torn
  // version-8 one.
  const bool old_more =
      old_fits && old.texts >= old.carrying - old.misfit &&
      (old.Score() > version8.Score() ||
       (old.Score() == version8.Score() && bytes % Satz3_00::kSize == 0 && !whole_records));
  if (whole_records && version8.misfit == 0 && !old_more) return DataFileKind::kVersion8;
  if (version8.carrying > 0 && whole_fitting > 0 && version8.Majority() && !old_more)
    return DataFileKind::kVersion8Damaged;
  return old_fits ? DataFileKind::kOldRecords : DataFileKind::kNotOldRecords;
}

bool SameBytes(RecordFile& a, RecordFile& b, ReadBlock& block) {
  if (!a.IsOpen() || !b.IsOpen() || a.SizeInBytes() != b.SizeInBytes()) return false;
  const auto size = static_cast<std::uint64_t>(a.SizeInBytes());
  constexpr std::size_t kHalf = kReadRecords * Satz3_00::kSize / 2;
  unsigned char* first = block.Record(0);
  unsigned char* second = first + kHalf;
  for (std::uint64_t at = 0; at < size; at += kHalf) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kHalf, size - at));
    if (a.ReadBytesAt(at, first, n) != n || b.ReadBytesAt(at, second, n) != n ||
        std::memcmp(first, second, n) != 0)
      return false;
  }
  return !a.Failed() && !b.Failed();
}

}  // namespace qnl
