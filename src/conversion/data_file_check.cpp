#include "data_file_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "conversion_stream.h"

namespace qnl {
namespace {

bool AllZero(const unsigned char* begin, const unsigned char* end) {
  return std::all_of(begin, end, [](unsigned char b) { return b == 0; });
}

template <std::size_t N>
bool SlotsWithinCapacity(const unsigned char* record, const std::array<Field, N>& fields) {
  for (const Field& f : fields)
    if (f.kind == FieldKind::kStringSlot && record[f.offset] > f.size - 1) return false;
  return true;
}

bool IsVersion8Record(const unsigned char* record) {
  using S8 = Satz8_00;
  return AllZero(record + S8::Memo.end(), record + S8::Wert1.offset) &&
         AllZero(record + S8::Zahl14.end(), record + S8::kSize) &&
         std::memchr(record + S8::Memo.offset, 0, S8::Memo.size) != nullptr &&
         SlotsWithinCapacity(record, S8::kFields);
}

// Whole Satz8_00 records, every one of them well-formed.
bool LooksLikeVersion8(RecordFile& file) {
  const std::int64_t bytes = file.SizeInBytes();
  if (bytes <= 0 || bytes % static_cast<std::int64_t>(Satz8_00::kSize) != 0) return false;
  Satz8_00 record;
  for (std::uint64_t at = 0; at < static_cast<std::uint64_t>(bytes); at += Satz8_00::kSize) {
    if (file.ReadBytesAt(at, record.bytes(), Satz8_00::kSize) != Satz8_00::kSize ||
        !IsVersion8Record(record.bytes()))
      return false;
  }
  return true;
}

// Compares a file with the bytes a run writes into it, in order. A power loss
// may leave blocks of 4096 bytes that read as zeros, and a write torn after any
// 512-byte sector: each block has to hold the run's bytes up to a sector
// boundary and zeros behind it.
class LostWrites {
 public:
  // Takes the next size bytes of both; false once they cannot be the run's.
  bool Add(const unsigned char* ours, const unsigned char* theirs, std::size_t size) {
    while (size > 0) {
      std::size_t piece = std::min<std::size_t>(size, kSector - at_ % kSector);
      bool equal = std::memcmp(ours, theirs, piece) == 0;
      sector_equal_ = sector_equal_ && equal;
      sector_zero_ = sector_zero_ && AllZero(theirs, theirs + piece);
      exact_ = exact_ && equal;
      at_ += piece;
      ours += piece;
      theirs += piece;
      size -= piece;
      if (at_ % kSector == 0 && !EndSector()) return false;
    }
    return true;
  }
  // At the end of the file, which may end inside a sector.
  bool Finish() { return at_ % kSector == 0 || EndSector(); }
  // Every byte was the run's.
  bool exact() const { return exact_; }

 private:
  static constexpr std::uint64_t kSector = 512;
  static constexpr std::uint64_t kBlock = 4096;

  bool EndSector() {
    if (zeros_ || !sector_equal_) {
      if (!sector_zero_) return false;
      zeros_ = true;
    }
    sector_equal_ = sector_zero_ = true;
    if (at_ % kBlock == 0) zeros_ = false;
    return true;
  }

  std::uint64_t at_ = 0;
  bool zeros_ = false;  // the current block has turned to zeros
  bool sector_equal_ = true;
  bool sector_zero_ = true;
  bool exact_ = true;
};

}  // namespace

// Old records are told from anything else by their string slots: a length byte
// beyond its slot is impossible in a sound record, yet in random bytes, text or
// a piece of a version-8 file nearly every record that is not all zero has one.
// Records of nothing but zero bytes are sound (an application blanks deleted
// records so) and count neither way. A file is refused when most of its other
// records are impossible, so that a few damaged records still convert, clamped.
DataFileKind CheckDataFile(RecordFile& file, ReadBlock& block) {
  if (!file.IsOpen()) return DataFileKind::kUnreadable;
  file.Rewind();
  if (LooksLikeVersion8(file)) return DataFileKind::kVersion8;
  if (file.Failed()) return DataFileKind::kUnreadable;
  if (file.SizeInBytes() > 0 && file.SizeInRecords() == 0) return DataFileKind::kNotOldRecords;

  std::uint64_t carrying = 0;
  std::uint64_t impossible = 0;
  while (std::size_t count = file.ReadRecords(block.Record(0), kReadRecords)) {
    if (file.Failed()) return DataFileKind::kUnreadable;
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char* record = block.Record(i);
      if (AllZero(record, record + Satz3_00::kSize)) continue;
      ++carrying;
      if (!SlotsWithinCapacity(record, Satz3_00::kFields)) ++impossible;
    }
  }
  if (file.Failed()) return DataFileKind::kUnreadable;  // a failed read ends the loop too
  return impossible * 2 > carrying ? DataFileKind::kNotOldRecords : DataFileKind::kOldRecords;
}

PrefixMatch MatchConversionOf(RecordFile& backup, RecordFile& converted, ReadBlock& block) {
  // Compared byte by byte: an interrupted write may end inside a record.
  std::int64_t have = converted.SizeInBytes();
  std::int64_t whole = backup.SizeInRecords() * static_cast<std::int64_t>(Satz8_00::kSize);
  if (!backup.IsOpen() || !converted.IsOpen() || have > whole) return PrefixMatch::kDiffers;
  backup.Rewind();

  RecordConverter fresh;
  TextControlStager notes;
  std::vector<unsigned char> theirs(kBatchRecords * Satz8_00::kSize);
  LostWrites comparison;
  std::int64_t matched = 0;
  bool differs = false;
  StreamConversion(backup, block, fresh, notes, [&](const unsigned char* ours, std::size_t count) {
    auto size = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(count * Satz8_00::kSize), have - matched));
    if (size == 0) return false;
    if (converted.ReadBytesAt(static_cast<std::uint64_t>(matched), theirs.data(), size) != size ||
        !comparison.Add(ours, theirs.data(), size)) {
      differs = true;
      return false;
    }
    matched += static_cast<std::int64_t>(size);
    return matched < have;
  });
  if (differs || matched < have || !comparison.Finish()) return PrefixMatch::kDiffers;
  return have == whole && comparison.exact() ? PrefixMatch::kComplete : PrefixMatch::kInterrupted;
}

}  // namespace qnl
