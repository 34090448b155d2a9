#include "data_file_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qnl {
namespace {

using S8 = Satz8_00;

bool AllZero(const unsigned char* begin, const unsigned char* end) {
  return std::all_of(begin, end, [](unsigned char b) { return b == 0; });
}

// The string slots whose length byte lies within the first `present` bytes
// hold no more than their capacity.
template <std::size_t N>
bool SlotsWithinCapacity(const unsigned char* record, const std::array<Field, N>& fields,
                         std::size_t present) {
  for (const Field& f : fields)
    if (f.kind == FieldKind::kStringSlot && f.offset < present && record[f.offset] > f.size - 1)
      return false;
  return true;
}

// The fixed bytes of the version-8 layout that lie within the first `present`
// bytes of a record: the alignment gaps are zero, the memo has its terminator,
// every length byte fits its slot. A torn record is judged by what it has.
bool FitsVersion8(const unsigned char* record, std::size_t present) {
  auto zero_within = [&](std::size_t begin, std::size_t end) {
    return AllZero(record + std::min(begin, present), record + std::min(end, present));
  };
  const bool memo_whole = present >= S8::Memo.end();
  return zero_within(S8::Memo.end(), S8::Wert1.offset) &&
         zero_within(S8::Zahl14.end(), S8::kSize) &&
         (!memo_whole || std::memchr(record + S8::Memo.offset, 0, S8::Memo.size) != nullptr) &&
         SlotsWithinCapacity(record, S8::kFields, present);
}

// A version-8 record turns into about two old-sized pieces that are not all
// zero, one for its first texts and one for its values; a version-8 file
// edited with long texts into more, but those are impossible old records.
// Old records are 64 to one version-8 record. Between the two lies what tells
// a sparse old file that happens to fit the version-8 layout from a version-8
// file.
constexpr std::uint64_t kOldPiecesPerVersion8Record = 16;

struct Evidence {
  std::uint64_t carrying = 0;  // units that are not all zero
  std::uint64_t misfit = 0;    // of them, those the layout does not allow
  bool Majority() const { return misfit * 2 <= carrying; }
};

}  // namespace

// Each layout is tried on its own units: 11824-byte records (the last one may
// be torn) and 184-byte records. Units of nothing but zero bytes are sound in
// both layouts and count neither way. A length byte beyond its slot is
// impossible in a sound old record, yet in random bytes, text or a piece of a
// version-8 file nearly every old-sized piece that is not all zero has one; the
// version-8 layout adds its zero gaps and the memo's terminator. A file is
// version 8 when most of its version-8 records fit, at least one whole one
// among them, and its old-sized pieces are either mostly impossible or as few
// as version-8 records make; damaged or torn, it is never converted. A file is
// old when most of its old records are possible, so that a few damaged records
// still convert, clamped.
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
    if (AllZero(record.data(), record.data() + present)) {
      whole_fitting += present == S8::kSize;
      continue;
    }
    ++version8.carrying;
    if (!FitsVersion8(record.data(), present))
      ++version8.misfit;
    else
      whole_fitting += present == S8::kSize;
  }
  if (file.Failed()) return DataFileKind::kUnreadable;

  Evidence old;
  file.Rewind();
  while (std::size_t count = file.ReadRecords(block.Record(0), kReadRecords)) {
    if (file.Failed()) return DataFileKind::kUnreadable;
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char* piece = block.Record(i);
      if (AllZero(piece, piece + Satz3_00::kSize)) continue;
      ++old.carrying;
      if (!SlotsWithinCapacity(piece, Satz3_00::kFields, Satz3_00::kSize)) ++old.misfit;
    }
  }
  if (file.Failed()) return DataFileKind::kUnreadable;  // a failed read ends the loop too

  const bool whole_records = bytes > 0 && bytes % S8::kSize == 0;
  const bool old_fits = old.Majority() && !(bytes > 0 && file.SizeInRecords() == 0);
  const bool version8_fits =
      whole_fitting > 0 && version8.Majority() &&
      (!old_fits || old.carrying <= kOldPiecesPerVersion8Record * version8.carrying);
  // Whole records of nothing but zero bytes are version 8 too: the file carries
  // no data a refusal could withhold.
  if (whole_records && version8.misfit == 0) return DataFileKind::kVersion8;
  if (version8_fits) return DataFileKind::kVersion8Damaged;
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
