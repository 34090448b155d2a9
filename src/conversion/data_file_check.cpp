#include "data_file_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "conversion_host.h"
#include "conversion_stream.h"
#include "record_converter.h"
#include "records.h"

namespace qnl {
namespace {

using S3 = Satz3_00;
using S8 = Satz8_00;

bool AllZero(const unsigned char* begin, const unsigned char* end) {
  return std::all_of(begin, end, [](unsigned char b) { return b == 0; });
}

std::uint64_t NonZero(const unsigned char* begin, const unsigned char* end) {
  std::uint32_t n = 0;  // a unit is far shorter than 2^32 bytes
  for (const unsigned char* b = begin; b < end; ++b) n += static_cast<std::uint32_t>(*b != 0);
  return n;
}

// What one layout makes of a file: its units (records of its size) that carry
// anything and those of them it cannot explain, and the bytes other than zero
// it gives a meaning (a slot's characters within its length, the values, the
// notes up to their terminator) or not (bytes behind a length or a terminator,
// the gaps, a torn end). Zeros are no evidence for either layout.
struct Reading {
  std::uint64_t carrying = 0;
  std::uint64_t impossible = 0;
  std::uint64_t whole_fitting = 0;
  std::uint64_t meant = 0;
  std::uint64_t unmeant = 0;
  std::uint64_t in_gaps = 0;  // of the unmeant ones, those in no field
  bool MostlyPossible() const { return impossible * 2 <= carrying; }
};

// Bytes other than zero among [begin, end) of unit that differ from those of the
// unit before: a writer that reuses one buffer leaves behind a slot's length
// or a terminator what the record before held there, which is explained.
std::uint64_t NotStale(const unsigned char* unit, const unsigned char* before, std::size_t begin,
                       std::size_t end) {
  std::uint32_t n = 0;  // a unit is far shorter than 2^32 bytes
  for (std::size_t i = begin; i < end; ++i)
    n += static_cast<std::uint32_t>((unit[i] != 0) & (unit[i] != before[i]));
  return n;
}

// Reads a unit of which the first `present` bytes are there, `before` being the
// unit before it (zeros for the first). A length byte beyond its slot, or a
// whole notes area without its terminator, makes the unit impossible: the
// layout explains none of its bytes and counts them all, its zeros too, as a
// unit it cannot explain outweighs stale bytes it can.
template <std::size_t N>
bool Read(const unsigned char* unit, const unsigned char* before, std::size_t present,
          const std::array<Field, N>& fields, Reading& reading) {
  if (AllZero(unit, unit + present)) return true;
  bool impossible = false;
  std::size_t at = 0;  // where the bytes no field has begin
  Reading own;
  auto meant = [&](std::size_t begin, std::size_t end) {
    own.meant += NonZero(unit + begin, unit + end);
  };
  auto unmeant = [&](std::size_t begin, std::size_t end) {
    if (begin < end) own.unmeant += NotStale(unit, before, begin, end);
  };
  auto gap = [&](std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    const std::uint64_t n = NotStale(unit, before, begin, end);
    own.unmeant += n;
    own.in_gaps += n;
  };
  for (const Field& f : fields) {
    if (f.offset >= present) break;
    gap(at, f.offset);
    const std::size_t end = std::min(f.end(), present);
    at = end;
    const unsigned char* area = unit + f.offset;
    if (f.kind == FieldKind::kStringSlot) {
      if (area[0] > f.size - 1) {
        impossible = true;
      } else {
        const std::size_t read_end = std::min(end, f.offset + 1 + area[0]);
        meant(f.offset, read_end);
        unmeant(read_end, end);
      }
    } else if (f.kind == FieldKind::kZeroText) {
      const auto* terminator =
          static_cast<const unsigned char*>(std::memchr(area, 0, end - f.offset));
      if (terminator) {
        meant(f.offset, static_cast<std::size_t>(terminator - unit));
        unmeant(static_cast<std::size_t>(terminator - unit), end);
      } else if (end == f.end()) {
        impossible = true;
      } else {
        meant(f.offset, end);  // torn inside the notes
      }
    } else {
      meant(f.offset, end);
    }
  }
  gap(at, present);
  ++reading.carrying;
  if (impossible) {
    ++reading.impossible;
    reading.unmeant += present;
  } else {
    reading.meant += own.meant;
    reading.unmeant += own.unmeant;
    reading.in_gaps += own.in_gaps;
  }
  return !impossible;
}

}  // namespace

// Names are told by the caller; here the size tells next and the content only
// where the size leaves both layouts open:
//  - whole old records and no whole version-8 records: old, unless most old
//    records that carry anything are impossible;
//  - whole version-8 records and no whole old records: version 8, unless most
//    of them are impossible;
//  - whole records of both (every 271,952 bytes) or of neither: the layout that
//    leaves fewer bytes unexplained. A record of amounts is as old as one of
//    names; where both explain the same bytes, nothing can tell them apart and
//    the file is unsure.
// Nothing but zero bytes in whole version-8 records is blank in either layout
// and refused as such: a conversion would give a version-8 application 64
// times as many blank records.
DataFileKind CheckDataFile(RecordFile& file, ReadBlock& block, FormatFacts* facts) {
  if (!file.IsOpen()) return DataFileKind::kUnreadable;
  const auto bytes = static_cast<std::uint64_t>(file.SizeInBytes());
  FormatFacts found;
  found.known = true;
  if (bytes == 0) {
    if (facts) *facts = found;
    return DataFileKind::kOldRecords;
  }

  Reading version8;
  std::vector<unsigned char> record(S8::kSize), before(S8::kSize);
  for (std::uint64_t at = 0; at < bytes; at += S8::kSize) {
    const std::size_t present =
        static_cast<std::size_t>(std::min<std::uint64_t>(S8::kSize, bytes - at));
    if (file.ReadBytesAt(at, record.data(), present) != present) return DataFileKind::kUnreadable;
    const bool fits = Read(record.data(), before.data(), present, S8::kFields, version8);
    version8.whole_fitting += present == S8::kSize && fits;
    record.swap(before);
  }
  if (file.Failed()) return DataFileKind::kUnreadable;

  Reading old;
  std::array<unsigned char, S3::kSize> last{};  // the record before the block
  file.Rewind();
  while (std::size_t count = file.ReadRecords(block.Record(0), kReadRecords)) {
    if (file.Failed()) return DataFileKind::kUnreadable;
    for (std::size_t i = 0; i < count; ++i) {
      const bool fits = Read(block.Record(i), i > 0 ? block.Record(i - 1) : last.data(), S3::kSize,
                             S3::kFields, old);
      ++found.records;
      if (!fits && found.clamped++ == 0) found.first_clamped = found.records;
    }
    std::memcpy(last.data(), block.Record(count - 1), S3::kSize);
  }
  if (file.Failed()) return DataFileKind::kUnreadable;  // a failed read ends the loop too
  const std::size_t tail = static_cast<std::size_t>(bytes % S3::kSize);
  if (tail > 0) {
    if (file.ReadBytesAt(bytes - tail, block.Record(0), tail) != tail)
      return DataFileKind::kUnreadable;
    old.unmeant += NonZero(block.Record(0), block.Record(0) + tail);
  }

  found.tail = tail;
  if (facts) *facts = found;
  const bool old_whole = tail == 0;
  const bool version8_whole = bytes % S8::kSize == 0;
  if (version8.meant == 0 && version8.unmeant == version8.in_gaps && version8.impossible == 0 &&
      (version8_whole || old.carrying > 0))
    return DataFileKind::kOnlyZeros;
  const bool old_possible = bytes >= S3::kSize && old.MostlyPossible();
  const bool version8_possible =
      version8.carrying > 0 && version8.whole_fitting > 0 && version8.MostlyPossible();
  const DataFileKind as_version8 = version8_whole && version8.impossible == 0
                                       ? DataFileKind::kVersion8
                                       : DataFileKind::kVersion8Damaged;
  if (old_whole && !version8_whole && old_possible) return DataFileKind::kOldRecords;
  if (version8_whole && !old_whole && version8_possible) return as_version8;
  if (!old_possible) return version8_possible ? as_version8 : DataFileKind::kNotOldRecords;
  if (!version8_possible) return DataFileKind::kOldRecords;
  if (old.unmeant < version8.unmeant) return DataFileKind::kOldRecords;
  if (version8.unmeant < old.unmeant) return as_version8;
  return old.meant == 0 ? DataFileKind::kOldRecords : DataFileKind::kUnsure;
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

// Both version-8 records hold the same fields as they read: a slot's length
// and characters, the notes up to their terminator, the values.
bool SameFields(const unsigned char* a, const unsigned char* b) {
  for (const Field& f : S8::kFields) {
    const unsigned char* x = a + f.offset;
    const unsigned char* y = b + f.offset;
    std::size_t compared = f.size;
    if (f.kind == FieldKind::kStringSlot) {
      compared = std::min<std::size_t>(1 + x[0], f.size);
    } else if (f.kind == FieldKind::kZeroText) {
      const void* terminator = std::memchr(x, 0, f.size);
      if (terminator)
        compared = static_cast<std::size_t>(static_cast<const unsigned char*>(terminator) - x) + 1;
    }
    if (std::memcmp(x, y, compared) != 0) return false;
  }
  return true;
}

bool PairWithConversion(RecordFile& data, RecordFile& original, ReadBlock& block,
                        const RecordPairs& pairs, Sha256* original_digest) {
  if (!data.IsOpen() || !original.IsOpen()) return false;
  const auto whole = static_cast<std::uint64_t>(data.SizeInBytes()) / S8::kSize;
  original.Rewind();
  auto converter = std::make_unique<RecordConverter>();
  TextControlStager notes;
  std::vector<unsigned char> read(kBatchRecords * S8::kSize);
  std::uint64_t at = 0;  // records converted so far
  const bool complete = StreamConversion(
      original, block, *converter, notes,
      [&](const unsigned char* records, std::size_t count) {
        const auto stored =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, whole > at ? whole - at : 0));
        if (data.ReadBytesAt(at * S8::kSize, read.data(), stored * S8::kSize) != stored * S8::kSize)
          return false;
        const bool go_on = pairs(at, records, read.data(), count, stored);
        at += count;
        return go_on;
      },
      original_digest);
  return complete && !data.Failed();
}

bool IsConversionOf(RecordFile& converted, RecordFile& original, ReadBlock& block) {
  if (!converted.IsOpen() || !original.IsOpen()) return false;
  if (converted.SizeInBytes() != original.SizeInRecords() * static_cast<std::int64_t>(S8::kSize))
    return false;
  return PairWithConversion(converted, original, block,
                            [](std::uint64_t, const unsigned char* records,
                               const unsigned char* stored, std::size_t count, std::size_t) {
                              for (std::size_t i = 0; i < count; ++i)
                                if (!SameFields(records + i * S8::kSize, stored + i * S8::kSize))
                                  return false;
                              return true;
                            });
}

bool BeginsAsConversionOf(RecordFile& data, RecordFile& original, ReadBlock& block) {
  bool evidence = false;
  PairWithConversion(data, original, block,
                     [&](std::uint64_t, const unsigned char* records, const unsigned char* stored,
                         std::size_t count, std::size_t n) {
                       for (std::size_t i = 0; i < n; ++i) {
                         const unsigned char* record = records + i * S8::kSize;
                         if (!SameFields(record, stored + i * S8::kSize)) return false;
                         // A blank record converts to zeros, which blank old
                         // records also are: no evidence.
                         evidence = evidence || std::any_of(record, record + S8::kSize,
                                                            [](unsigned char c) { return c != 0; });
                       }
                       return n == count && n > 0;
                     });
  return evidence && !data.Failed();
}

}  // namespace qnl
