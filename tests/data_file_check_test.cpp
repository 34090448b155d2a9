#include "data_file_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "generated_files.h"
#include "reference_conversion.h"
#include "sample_records.h"
#include "scratch_directory.h"

namespace qnl {
namespace {

using testing::PlausibleOldFile;
using testing::ReferenceConversion;
using testing::ScratchDirectory;
using testing::ShortAddresses;
using testing::WriteBytes;

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// Lines of German text, as another program might keep them.
std::string Text(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "Sehr geehrte Damen und Herren, anbei die Rechnung.\r\n";
  return text.substr(0, size);
}

}  // namespace

void PrintTo(DataFileKind kind, std::ostream* out) {
  static const char* const kNames[] = {"old records", "version 8",       "version 8, damaged",
                                       "only zeros",  "not old records", "unsure",
                                       "unreadable"};
  *out << kNames[static_cast<int>(kind)];
}

namespace {

DataFileKind Check(const std::string& bytes) {
  ScratchDirectory dir;
  WriteBytes(dir / "f", bytes);
  RecordFile file;
  file.Open(NativeFileSystem().OpenForReading(dir / "f"), Satz3_00::kSize);
  ReadBlock block;
  return CheckDataFile(file, block);
}

TEST(CheckDataFile, TellsOldRecordsFromEverythingElse) {
  std::string damaged = PlausibleOldFile(40);
  damaged[3 * 184 + 26] = static_cast<char>(99);  // three records with an impossible length
  damaged[17 * 184 + 150] = static_cast<char>(16);
  damaged[30 * 184 + 78] = static_cast<char>(250);
  struct Case {
    const char* name;
    std::string bytes;
    DataFileKind kind;
  } cases[] = {
      {"empty file", "", DataFileKind::kOldRecords},
      {"plausible records", PlausibleOldFile(50), DataFileKind::kOldRecords},
      {"plausible records and a fragment", PlausibleOldFile(3) + std::string(100, 'x'),
       DataFileKind::kOldRecords},
      {"a few damaged slots", damaged, DataFileKind::kOldRecords},
      {"converted before", ReferenceConversion(PlausibleOldFile(5)), DataFileKind::kVersion8},
      {"version 8, size a multiple of 184", ReferenceConversion(PlausibleOldFile(23)),
       DataFileKind::kVersion8},
      {"version 8 cut short", ReferenceConversion(PlausibleOldFile(23)).substr(0, 50000),
       DataFileKind::kVersion8Damaged},
      {"random bytes", RandomBytes(184 * 40, 3), DataFileKind::kNotOldRecords},
      {"random bytes, a version-8 size", RandomBytes(11824 * 2, 4), DataFileKind::kNotOldRecords},
      {"random bytes, one record", RandomBytes(184, 5), DataFileKind::kNotOldRecords},
      {"one damaged record alone", PlausibleOldFile(1).replace(0, 1, 1, '\x1A'),
       DataFileKind::kNotOldRecords},
      {"random bytes between empty records",
       std::string(184 * 30, '\0') + RandomBytes(184 * 3, 6) + std::string(184 * 30, '\0'),
       DataFileKind::kNotOldRecords},
      {"another program's text", Text(184 * 6), DataFileKind::kNotOldRecords},
      // Empty records are sound old records: an application blanks deleted ones.
      {"only zero bytes", std::string(184 * 10, '\0'), DataFileKind::kOldRecords},
      {"mostly empty records", std::string(184 * 50, '\0') + PlausibleOldFile(2),
       DataFileKind::kOldRecords},
      {"100 empty records", std::string(184 * 100, '\0'), DataFileKind::kOldRecords},
      // Nothing but zero bytes in whole Satz8_00 records (1478 old ones) is
      // refused, though not as version 8: the file carries no data a refusal
      // could withhold, and a conversion would give a version-8 application 64
      // times as many empty records.
      {"zero bytes, whole records of both layouts", std::string(11824 * 23, '\0'),
       DataFileKind::kOnlyZeros},
      {"zero bytes, two version-8 records", std::string(11824 * 2, '\0'), DataFileKind::kOnlyZeros},
      {"a fragment only", std::string(100, 'x'), DataFileKind::kNotOldRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check(c.bytes), c.kind);
  }
  for (const auto& unusual : testing::UnusualOldFiles()) {
    SCOPED_TRACE(unusual.name);
    EXPECT_EQ(Check(unusual.bytes), DataFileKind::kOldRecords);
  }
}

// What the version-8 program makes of converted records: long notes, the new
// fields filled, values set.
std::string WorkedOnInVersion8(std::string file) {
  for (std::size_t at = 0; at < file.size(); at += 2 * 11824) {
    const std::string notes = Text(3000);
    file.replace(at + 123, notes.size() + 1, notes + '\0');
    file[at + 10493] = 40;  // Lang1
    file.replace(at + 10494, 40, Text(40));
    file[at + 10288] = 9;  // Text6
    file.replace(at + 10289, 9, "Abteilung");
    file[at + 11764] = 7;  // Zahl1
    file[at + 10136] = 1;  // Wert2
  }
  return file;
}

// The version-8 layout's fixed bytes decide before the old one's: a version-8
// file with a defect was taken for old records and converted, and the original
// in the backup erased as an older one.
TEST(CheckDataFile, AVersion8FileIsNeverTakenForOldRecordsDamagedOrNot) {
  const std::string addresses = ReferenceConversion(ShortAddresses(60));
  const std::string worked = WorkedOnInVersion8(ReferenceConversion(PlausibleOldFile(30)));
  std::string stale = addresses.substr(0, 471040);
  stale[471040 - 700] = 'k';
  std::string gap = addresses;
  gap[7 * 11824 + 10125] = 1;
  std::string length = addresses;
  length[11 * 11824 + 10184] = 77;  // Kurz1 holds 10
  std::string bit = worked;
  bit[3 * 11824 + 11821] ^= 4;
  std::string three_damaged = addresses;
  for (std::size_t r : {4, 20, 50}) three_damaged[r * 11824 + 41] = static_cast<char>(200);
  struct Case {
    const char* name;
    std::string bytes;
    DataFileKind kind;
  } cases[] = {
      {"short addresses", addresses, DataFileKind::kVersion8},
      {"worked on in version 8", worked, DataFileKind::kVersion8},
      // Whole old records and no whole version-8 ones: the size says old, and
      // most of the pieces are possible old records. A conversion keeps the
      // original whole in quirnel.qnb; a wrong refusal of an old file would not.
      {"short addresses cut short, a stale byte", stale, DataFileKind::kOldRecords},
      {"short addresses cut inside the notes", addresses.substr(0, 7 * 11824 + 3000),
       DataFileKind::kVersion8Damaged},
      {"worked on, a torn append", worked + worked.substr(0, 5000), DataFileKind::kVersion8Damaged},
      {"one gap byte not zero", gap, DataFileKind::kVersion8},
      {"one length byte beyond its slot", length, DataFileKind::kVersion8Damaged},
      {"worked on, a bit flipped in a gap", bit, DataFileKind::kVersion8},
      {"three damaged records of sixty", three_damaged, DataFileKind::kVersion8Damaged},
      {"one record and a torn one", addresses.substr(0, 11824 + 6000),
       DataFileKind::kVersion8Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check(c.bytes), c.kind);
  }
  // Genuine old files stay old, sparse ones too: a few records among blank
  // ones fit the version-8 layout by chance, but are too many for it.
  std::string sparse;
  for (std::size_t i = 0; i < 40; ++i)
    sparse += PlausibleOldFile(20, static_cast<unsigned>(i)) + std::string(184 * 44, '\0');
  EXPECT_EQ(Check(sparse), DataFileKind::kOldRecords);
  EXPECT_EQ(Check(ShortAddresses(600)), DataFileKind::kOldRecords);
}

// Another writer may leave anything in a version-8 record's eight alignment
// gap bytes: here one byte in each of most records, or all eight.
std::string WithGapBytes(std::string file, bool all_eight, unsigned seed) {
  std::mt19937 random(seed);
  const std::size_t gaps[] = {10124, 10125, 10126, 10127, 11820, 11821, 11822, 11823};
  for (std::size_t at = 0; at + 11824 <= file.size(); at += 11824) {
    if (!all_eight && random() % 4 == 0) continue;
    for (std::size_t gap : gaps)
      if (all_eight || random() % 8 == 0) file[at + gap] = static_cast<char>(1 + random() % 255);
  }
  return file;
}

// `records` old records, all empty but one in every `every`, taken from `live`.
std::string OneIn(std::size_t every, std::size_t records, const std::string& live) {
  std::string file(records * 184, '\0');
  for (std::size_t i = every / 3, n = 0; i < records; i += every, ++n)
    file.replace(i * 184, 184, live, n % (live.size() / 184) * 184, 184);
  return file;
}

std::string Empty(std::size_t records) { return std::string(records * 184, '\0'); }

// Zero bytes fit every layout and alignment gaps belong to no field: neither
// tells the two layouts apart. A version-8 file with bytes in its gaps was
// taken for old records and converted; an old file of mostly empty records
// was refused as a damaged version-8 file.
TEST(CheckDataFile, AlignmentGapsAndEmptyRecordsAreNoEvidence) {
  const std::string addresses = ReferenceConversion(ShortAddresses(60));
  const std::string gaps = WithGapBytes(addresses, false, 1);
  std::string mostly_empty(60 * 11824, '\0');
  for (std::size_t r : {3, 17, 18, 40})
    mostly_empty.replace(r * 11824, 11824, addresses, r * 11824);
  std::string gaps_and_length = gaps;
  gaps_and_length[11 * 11824 + 10184] = 77;
  // A few bytes in each of 30 old records: their conversion has short slots,
  // most of them holding zeros, and pieces that fit the old layout by chance.
  std::string few_bytes(30 * 184, '\0');
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) few_bytes[random() % few_bytes.size()] = static_cast<char>(random());
  const std::string few_converted = ReferenceConversion(few_bytes);
  // One changed byte in empty version-8 records, cut short: what a torn
  // version-8 file of deleted records leaves.
  std::string one_byte(4 * 11824 + 900, '\0');
  one_byte[2 * 11824 + 5000] = 1;
  std::string one_gap_byte(4 * 11824 + 900, '\0');
  one_gap_byte[2 * 11824 + 11821] = 1;
  // One short name at the start, where the two layouts' first records meet.
  testing::OldRecord ott;
  ott.text1 = "Ott";
  struct Case {
    const char* name;
    std::string bytes;
    DataFileKind kind;
  } cases[] = {
      {"short addresses, a byte in a gap of most records", gaps, DataFileKind::kVersion8},
      {"short addresses, every gap byte set", WithGapBytes(addresses, true, 2),
       DataFileKind::kVersion8},
      {"worked on in version 8, every gap byte set",
       WithGapBytes(WorkedOnInVersion8(ReferenceConversion(PlausibleOldFile(30))), true, 3),
       DataFileKind::kVersion8},
      {"four records among empty ones, gap bytes", WithGapBytes(mostly_empty, true, 4),
       DataFileKind::kVersion8},
      {"gap bytes, cut short", gaps.substr(0, 7 * 11824 + 3000), DataFileKind::kVersion8Damaged},
      {"gap bytes and a length byte beyond its slot", gaps_and_length,
       DataFileKind::kVersion8Damaged},
      {"a few bytes in each record, converted", few_converted, DataFileKind::kVersion8},
      {"the same, cut short", few_converted.substr(0, 20 * 11824 + 4000),
       DataFileKind::kVersion8Damaged},
      // The byte is a possible length byte of the old layout, and behind the
      // notes' terminator in version 8, where that layout gives it no meaning.
      {"empty version-8 records, one byte changed, cut short", one_byte, DataFileKind::kOldRecords},
      {"empty version-8 records, one gap byte changed, cut short", one_gap_byte,
       DataFileKind::kOnlyZeros},
      // 1478 old records are 23 version-8 ones.
      {"one in every hundred of 1478 records", OneIn(100, 1478, PlausibleOldFile(20, 3)),
       DataFileKind::kOldRecords},
      {"one in every sixteen", OneIn(16, 1000, PlausibleOldFile(70, 4)), DataFileKind::kOldRecords},
      {"one in every 64", OneIn(64, 1478, PlausibleOldFile(30, 5)), DataFileKind::kOldRecords},
      {"short addresses, one in every hundred", OneIn(100, 1478, ShortAddresses(15)),
       DataFileKind::kOldRecords},
      {"one record in 3000", OneIn(3000, 3000, PlausibleOldFile(1, 6)), DataFileKind::kOldRecords},
      {"100 empty records, then one", Empty(100) + PlausibleOldFile(1, 7),
       DataFileKind::kOldRecords},
      {"1478 empty records, then 16", Empty(1478) + PlausibleOldFile(16, 8),
       DataFileKind::kOldRecords},
      {"300 empty records, then 16 short addresses", Empty(300) + ShortAddresses(16),
       DataFileKind::kOldRecords},
      {"five records, then 200 empty ones", PlausibleOldFile(5, 9) + Empty(200),
       DataFileKind::kOldRecords},
      {"one short name, then 2,800 empty records", testing::EncodeOldRecord(ott) + Empty(2800),
       DataFileKind::kOldRecords},
      {"100 empty records and a fragment of zeros", Empty(100) + std::string(50, '\0'),
       DataFileKind::kOldRecords},
      {"zero bytes, a fragment only", std::string(100, '\0'), DataFileKind::kNotOldRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check(c.bytes), c.kind);
  }
}

std::array<unsigned char, 8> Double(double value) {
  std::array<unsigned char, 8> bytes;
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

// `records` old records, each from make(i).
template <typename Make>
std::string OldFile(std::size_t records, Make make) {
  std::string file;
  for (std::size_t i = 0; i < records; ++i) file += testing::EncodeOldRecord(make(i));
  return file;
}

// Whole version-8 records, each blank but for what fill(record, i) sets.
template <typename Fill>
std::string Version8File(std::size_t records, Fill fill) {
  std::string file(records * 11824, '\0');
  for (std::size_t i = 0; i < records; ++i) fill(&file[i * 11824], i);
  return file;
}

// The shapes the check once got wrong, each told by the rule: names, then the
// size, then what each layout gives a meaning to.
TEST(CheckDataFile, ShapesThatOnceFailedAreToldByTheRule) {
  std::mt19937 random(31);
  auto amount = [&random] { return Double(static_cast<double>(random() % 100000) / 100.0 + 0.01); };
  auto names_and_amounts = [&](std::size_t i) {
    testing::OldRecord r;
    if (i % 2 == 0) r.text1 = "Name";
    r.wert1 = amount();
    return r;
  };
  auto amounts_only = [&](std::size_t) {
    testing::OldRecord r;
    r.wert1 = amount();
    return r;
  };
  auto mostly_amounts = [&](std::size_t i) {
    testing::OldRecord r;
    r.wert1 = amount();
    if (i % 10 == 0) r.text1 = "Meier", r.text2 = "Bonn";
    return r;
  };
  testing::OldRecord three;
  three.wert1 = Double(3.0);
  testing::OldRecord padded;  // as a program that pads names with zeros writes them
  padded.text1 = std::string("Name") + std::string(21, '\0');
  padded.text2 = std::string("Ort") + std::string(22, '\0');
  padded.wert1 = Double(12.5);
  std::string text_at_version8_start = Empty(2956);
  text_at_version8_start.replace(1478 * 184, 184, PlausibleOldFile(1, 11));
  // The fuzzer's finding: the conversion of one old record whose Text5 length
  // byte lies beyond its slot.
  testing::OldRecord lion;
  lion.text1 = "L\xF6we";
  std::string lion_record = testing::EncodeOldRecord(lion);
  lion_record[166] = 64;
  // One short name in a version-8 record, blank records of both layouts
  // behind it: both readings give a meaning to the same three characters.
  const std::string one_name = Version8File(23, [](char* record, std::size_t i) {
    const char name[] = {3, 'O', 't', 't'};
    if (i == 0) std::memcpy(record, name, sizeof name);
  });
  struct Case {
    const char* name;
    std::string bytes;
    DataFileKind kind;
  } cases[] = {
      {"130 records, a name in every other, amounts in all", OldFile(130, names_and_amounts),
       DataFileKind::kOldRecords},
      {"500 such records", OldFile(500, names_and_amounts), DataFileKind::kOldRecords},
      {"1,477 such records", OldFile(1477, names_and_amounts), DataFileKind::kOldRecords},
      {"1,478 such records, whole records of both layouts", OldFile(1478, names_and_amounts),
       DataFileKind::kOldRecords},
      {"amounts only, 65 records", OldFile(65, amounts_only), DataFileKind::kOldRecords},
      {"amounts only, 2,956 records", OldFile(2956, amounts_only), DataFileKind::kOldRecords},
      {"900 of 1,000 records amounts only", OldFile(1000, mostly_amounts),
       DataFileKind::kOldRecords},
      {"one amount of 3.0 among 64 blank records",
       Empty(32) + testing::EncodeOldRecord(three) + Empty(32), DataFileKind::kOldRecords},
      {"texts padded with zero bytes", OldFile(300, [&](std::size_t) { return padded; }),
       DataFileKind::kOldRecords},
      {"the only text record at the start of a version-8 record", text_at_version8_start,
       DataFileKind::kOldRecords},
      {"a piece of a record left at the end", OldFile(200, names_and_amounts) + "\x05Meier",
       DataFileKind::kOldRecords},
      {"ten version-8 records of small values",
       Version8File(10, [](char* record, std::size_t) { std::memset(record + 11764, 1, 56); }),
       DataFileKind::kVersion8},
      {"version-8 notes of control characters",
       Version8File(10,
                    [](char* record, std::size_t i) {
                      for (std::size_t k = 0; k < 900 + i; ++k)
                        record[123 + k] = static_cast<char>(1 + k % 9);
                    }),
       DataFileKind::kVersion8},
      {"the same, whole records of both layouts",
       Version8File(23,
                    [](char* record, std::size_t i) {
                      for (std::size_t k = 0; k < 900 + i; ++k)
                        record[123 + k] = static_cast<char>(1 + k % 9);
                    }),
       DataFileKind::kVersion8},
      {"the fuzzer's finding: one converted record, Text5 beyond its slot",
       ReferenceConversion(lion_record), DataFileKind::kVersion8},
      {"the same, 23 records", ReferenceConversion(lion_record + Empty(22)),
       DataFileKind::kVersion8},
      {"one short name in 23 version-8 records", one_name, DataFileKind::kUnsure},
      {"the same cut to 64 old records: the size says old", one_name.substr(0, 64 * 184),
       DataFileKind::kOldRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check(c.bytes), c.kind);
  }
}

// Files made from the two layouts, not from the check: every old one is old,
// no version-8 one is; the robustness tier runs thousands more seeds.
TEST(CheckDataFile, GeneratedFilesOfEveryShape) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    const testing::GeneratedFile old = testing::GeneratedOldFile(seed);
    EXPECT_EQ(Check(old.bytes), DataFileKind::kOldRecords) << "seed " << seed << ": " << old.shape;
    const testing::GeneratedFile version8 = testing::GeneratedVersion8File(seed);
    EXPECT_NE(Check(version8.bytes), DataFileKind::kOldRecords)
        << "seed " << seed << ": " << version8.shape;
  }
}

TEST(SameBytes, TellsACopyFromAnyOtherFile) {
  ScratchDirectory dir;
  const std::string original = PlausibleOldFile(1500);
  std::string late = original;
  late[late.size() - 1] ^= 1;
  struct Case {
    const char* name;
    std::string other;
    bool same;
  } cases[] = {
      {"a copy", original, true},
      {"the last byte differs", late, false},
      {"shorter", original.substr(0, 184 * 1499), false},
      {"empty", "", false},
  };
  WriteBytes(dir / "a", original);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / "b", c.other);
    RecordFile a, b;
    a.Open(NativeFileSystem().OpenForReading(dir / "a"), Satz3_00::kSize);
    b.Open(NativeFileSystem().OpenForReading(dir / "b"), Satz3_00::kSize);
    ReadBlock block;
    EXPECT_EQ(SameBytes(a, b, block), c.same);
  }
}

}  // namespace
}  // namespace qnl
