/*
 * Builds the bytes of old and version-8 data files from a seed. One generator, seeded at each
 * entry point, supplies all the choices, so adding, dropping or reordering a draw changes the
 * files that existing seeds give. For an old file the shape picks a chooser of contents, and
 * OldFile asks it record by record while PutOldRecord fills one shared buffer. A version-8 file is
 * either filled through PutNewRecord in the same way or converted from a generated old file by
 * ReferenceConversion.
 */
#include "generated_files.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "reference_conversion.h"

namespace qnl::testing {
namespace {

// A slot's first byte holds the text's length, so a slot of 26 bytes takes at most 25 characters.
struct Slot {
  std::size_t offset, size;
};

// Satz3_00: its string slots and its one 8-byte value.
constexpr Slot kOldSlots[] = {{0, 26},   {26, 26},  {52, 26},  {78, 42},
                              {128, 11}, {139, 11}, {150, 16}, {166, 18}};
constexpr std::size_t kOldWert1 = 120;
// The slots and the value fill the record without gaps: 78 + 42 = 120 is where the value starts,
// 120 + 8 = 128 the next slot, and 166 + 18 = 184 the end.
constexpr std::size_t kOldSize = 184;

// Satz8_00: its string slots, the notes, the values and the gaps.
constexpr Slot kNewSlots[] = {{0, 41},      {41, 41},    {82, 41},     {10184, 11},  {10195, 11},
                              {10206, 41},  {10247, 41}, {10288, 41},  {10329, 41},  {10370, 41},
                              {10411, 41},  {10452, 41}, {10493, 256}, {10749, 256}, {11005, 256},
                              {11261, 256}, {11517, 61}, {11578, 61},  {11639, 61},  {11700, 64}};
constexpr Slot kNewMemo = {123, 10001};
constexpr Slot kNewValues8 = {10128, 56};  // Wert1 to Wert7
constexpr Slot kNewValues4 = {11764, 56};  // Zahl1 to Zahl14
constexpr std::size_t kNewGaps[] = {10124, 10125, 10126, 10127, 11820, 11821, 11822, 11823};
constexpr std::size_t kNewSize = 11824;
// 1,478 old records are 23 version-8 ones.
constexpr std::size_t kBothLayouts = 1478;

using Random = std::mt19937;

// The remainder is taken by hand because the standard fixes the engine's numbers but not those of
// its distributions. An n of 0 gives 0 and draws nothing.
std::size_t Below(Random& random, std::size_t n) { return n == 0 ? 0 : random() % n; }
bool OneIn(Random& random, std::size_t n) { return Below(random, n) == 0; }

// Characters a German office types, in Windows-1252.
char Character(Random& random) {
  static const char kCharacters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-/&"
      "\xE4\xF6\xFC\xDF\xC4\xD6\xDC\xE9\x80";
  // The - 1 leaves out the literal's closing zero, so a character is never a zero byte.
  return kCharacters[Below(random, sizeof(kCharacters) - 1)];
}

// Writes a value of `length` characters into a slot; the rest of the slot
// keeps what it held. With `padded`, the value ends in zero bytes within its
// length, as a program that pads names with zeros writes them.
void PutText(char* slot, std::size_t length, Random& random, bool padded = false) {
  slot[0] = static_cast<char>(length);
  // Needs a length of at least 1. With length 10 and a draw of 3, characters 1 to 4 are typed and
  // 5 to 10 are zero, while the length byte still says 10.
  const std::size_t typed = padded ? 1 + Below(random, length) : length;
  for (std::size_t i = 1; i <= length; ++i) slot[i] = i <= typed ? Character(random) : '\0';
}

void PutAmount(char* value, Random& random) {
  // Gives 0.00 to 99,999.99; a quarter of the amounts are then replaced by whole numbers from 0 to
  // 99, and an eighth change sign.
  double amount = static_cast<double>(Below(random, 10'000'000)) / 100.0;
  if (OneIn(random, 4)) amount = static_cast<double>(Below(random, 100));
  if (OneIn(random, 8)) amount = -amount;
  std::memcpy(value, &amount, 8);
}

enum class Content { kBlank, kAmount, kNames, kFull };

// One old record into `record`, which keeps what the record before left when
// `stale` (one buffer reused, as the old program's), and is cleared otherwise.
// kNames fills at least two fields, so no record is one short text alone.
void PutOldRecord(char* record, Content content, bool stale, bool padded, Random& random) {
  if (!stale) std::memset(record, 0, kOldSize);
  // Clearing only the length bytes empties the fields but leaves the earlier texts behind them.
  if (stale)
    for (const Slot& s : kOldSlots) record[s.offset] = 0;
  // The value has no length byte to empty it, so the previous record's amount has to be wiped
  // here.
  if (stale && content != Content::kAmount && content != Content::kFull)
    std::memset(record + kOldWert1, 0, 8);
  if (content == Content::kBlank) {
    // A blank record is all zeros even in a stale file, and the records after it start from a
    // clean buffer.
    if (stale) std::memset(record, 0, kOldSize);
    return;
  }
  if (content == Content::kAmount || content == Content::kFull || OneIn(random, 2))
    PutAmount(record + kOldWert1, random);
  if (content == Content::kAmount) return;
  std::size_t filled = 0;
  for (std::size_t i = 0; i < std::size(kOldSlots); ++i) {
    const Slot& s = kOldSlots[i];
    const bool wanted = content == Content::kFull ? !OneIn(random, 4) : OneIn(random, 3);
    // Forces the last slots when too few are filled: with none by slot 6, slots 6 and 7 are both
    // filled; with one, slot 7 is.
    if (!wanted && !(filled < 2 && i >= std::size(kOldSlots) - 2 + filled)) continue;
    PutText(record + s.offset, 1 + Below(random, s.size - 1), random, padded);
    ++filled;
  }
}

std::string OldFile(std::size_t records, Random& random, bool stale, bool padded,
                    const auto& content_of) {
  std::string file(records * kOldSize, '\0');
  std::string buffer(kOldSize, '\0');
  for (std::size_t i = 0; i < records; ++i) {
    // The chooser is called once for each record in ascending order, which lets it keep state
    // between calls. The buffer outlives the loop's turns because stale records build on the one
    // before.
    PutOldRecord(buffer.data(), content_of(i), stale, padded, random);
    std::memcpy(&file[i * kOldSize], buffer.data(), kOldSize);
  }
  return file;
}

// Of six equal draws one gives a blank record, two an amount, one names and two a full record.
Content Mixed(Random& random) {
  switch (Below(random, 6)) {
    case 0:
      return Content::kBlank;
    case 1:
    case 2:
      return Content::kAmount;
    case 3:
      return Content::kNames;
    default:
      return Content::kFull;
  }
}

// A version-8 record as that program writes it, through one buffer: slots with
// texts of any length up to their capacity, notes of any length, values, and
// what `gaps` asks in the gap bytes.
void PutNewRecord(char* record, Random& random, bool small_bytes, bool gaps) {
  auto byte = [&] {
    return small_bytes ? static_cast<char>(1 + Below(random, 9)) : Character(random);
  };
  for (const Slot& s : kNewSlots) {
    const std::size_t length = OneIn(random, 3) ? 0 : 1 + Below(random, s.size - 1);
    // Small bytes cap the length at 9, so that the length byte is as small as the rest.
    record[s.offset] = static_cast<char>(small_bytes ? std::min<std::size_t>(length, 9) : length);
    // Read back as unsigned because char may be signed: a length of 200 would otherwise come out
    // as -56 and the text be skipped.
    for (std::size_t i = 1; i <= static_cast<unsigned char>(record[s.offset]); ++i)
      record[s.offset + i] = byte();
  }
  // At most 10,000 characters, so the closing zero lands at 123 + 10,000 = 10,123 at the latest,
  // the last byte of the notes.
  const std::size_t notes = OneIn(random, 3) ? 0 : Below(random, kNewMemo.size);
  for (std::size_t i = 0; i < notes; ++i) record[kNewMemo.offset + i] = byte();
  record[kNewMemo.offset + notes] = '\0';
  for (const Slot& values : {kNewValues8, kNewValues4})
    for (std::size_t i = 0; i < values.size; ++i)
      record[values.offset + i] =
          small_bytes ? static_cast<char>(Below(random, 10)) : static_cast<char>(random());
  for (std::size_t gap : kNewGaps) record[gap] = gaps ? static_cast<char>(random()) : '\0';
}

std::size_t NewRecords(Random& random) {
  // One time in four the file has 23 or 46 records, a size that is also a whole number of old
  // records.
  return OneIn(random, 4) ? 23 * (1 + Below(random, 2)) : 1 + Below(random, 40);
}

}  // namespace

GeneratedFile GeneratedOldFile(std::uint32_t seed) {
  Random random(seed);
  const std::size_t shape = Below(random, 8);
  std::size_t records = 1 + Below(random, OneIn(random, 4) ? 3000 : 300);
  GeneratedFile file;
  switch (shape) {
    case 0:
      file.shape = "amounts only";
      file.bytes = OldFile(records, random, false, false, [&](std::size_t) {
        return OneIn(random, 10) ? Content::kBlank : Content::kAmount;
      });
      break;
    case 1: {
      const std::size_t every = 2 + Below(random, 200);
      const Content others = OneIn(random, 2) ? Content::kBlank : Content::kAmount;
      file.shape = "one text in " + std::to_string(every) + " records";
      file.bytes = OldFile(records, random, false, false, [&](std::size_t i) {
        // With every = 10, records 5, 15, 25 and so on carry text. A file of every / 2 records or
        // fewer gets none.
        return i % every == every / 2 ? Content::kNames : others;
      });
      break;
    }
    case 2:
      file.shape = "texts padded with zero bytes";
      file.bytes =
          OldFile(records, random, false, true, [&](std::size_t) { return Mixed(random); });
      break;
    case 3:
      file.shape = "stale slot tails";
      file.bytes =
          OldFile(records, random, true, false, [&](std::size_t) { return Mixed(random); });
      break;
    case 4: {
      file.shape = "blank stretches";
      std::size_t run_end = 0;
      bool blank = false;
      file.bytes = OldFile(records, random, false, false, [&](std::size_t i) {
        if (i >= run_end) {
          // Runs alternate, and the first is never a blank one. The length is drawn after the
          // switch: up to 2000 records for a blank run, up to 50 for a mixed one.
          blank = !blank && i > 0;
          run_end = i + 1 + Below(random, blank ? 2000 : 50);
        }
        return blank ? Content::kBlank : Mixed(random);
      });
      break;
    }
    case 5: {
      file.shape = "whole records of both layouts, text records where version-8 ones start";
      records = kBothLayouts * (1 + Below(random, 2));
      // Each of the three has a chance of one in three; kFull stands here for a mix, not for full
      // records alone.
      const Content others = Below(random, 3) == 0   ? Content::kBlank
                             : Below(random, 2) == 0 ? Content::kAmount
                                                     : Content::kFull;
      file.bytes = OldFile(records, random, false, false, [&](std::size_t i) {
        if (i % kBothLayouts == 0) return Content::kNames;
        return others == Content::kFull ? Mixed(random) : others;
      });
      break;
    }
    case 6:
    default: {
      const bool torn = shape == 6;
      file.shape = torn ? "a torn end" : "a mix of records";
      records = std::max<std::size_t>(records, 10);
      file.bytes = OldFile(records, random, OneIn(random, 2), false, [&](std::size_t) {
        return OneIn(random, 3) ? Content::kFull : Mixed(random);
      });
      if (torn) {
        std::string piece(kOldSize, '\0');
        PutOldRecord(piece.data(), Content::kFull, false, false, random);
        // Adds 1 to 183 bytes, so the size is never a multiple of the record size.
        file.bytes += piece.substr(0, 1 + Below(random, kOldSize - 1));
      }
      break;
    }
  }
  file.shape += ", " + std::to_string(file.bytes.size()) + " bytes";
  return file;
}

GeneratedFile GeneratedVersion8File(std::uint32_t seed) {
  Random random(seed);
  const std::size_t shape = Below(random, 5);
  GeneratedFile file;
  if (shape == 3) {
    file.bytes = ReferenceConversion(GeneratedOldFile(static_cast<std::uint32_t>(random())).bytes);
    file.shape = "our conversion of an old file";
    // An empty conversion falls through to the code below, which writes a plain version-8 file
    // under the same shape number.
    if (!file.bytes.empty()) {
      file.shape += ", " + std::to_string(file.bytes.size() / kNewSize) + " records";
      return file;
    }
  }
  const std::size_t records = NewRecords(random);
  file.bytes.assign(records * kNewSize, '\0');
  std::string buffer(kNewSize, '\0');
  const bool gaps = shape == 4;
  const bool small_bytes = shape == 2;
  const bool mostly_blank = shape == 1;
  // Picks the one record that is filled in any case, so a mostly blank file is not left without a
  // written record.
  const std::size_t written = mostly_blank ? Below(random, records) : records;
  for (std::size_t i = 0; i < records; ++i) {
    // Skipped records stay zero in the file, and the buffer keeps the last written record's bytes
    // for the next one.
    if (mostly_blank && i != written && !OneIn(random, 10)) continue;
    PutNewRecord(buffer.data(), random, small_bytes, gaps);
    std::memcpy(&file.bytes[i * kNewSize], buffer.data(), kNewSize);
  }
  static const char* const kShapes[] = {"written by version 8", "mostly blank", "small bytes",
                                        "written by version 8", "bytes in the gaps"};
  file.shape = std::string(kShapes[shape]) + ", " + std::to_string(records) + " records";
  return file;
}

}  // namespace qnl::testing
