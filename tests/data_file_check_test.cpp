#include "data_file_check.h"

#include <gtest/gtest.h>

#include <random>

#include "reference_conversion.h"
#include "sample_records.h"
#include "scratch_directory.h"

namespace qnl {
namespace {

using testing::PlausibleOldFile;
using testing::ReferenceConversion;
using testing::ScratchDirectory;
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
      // Nothing but zero bytes in whole Satz8_00 records (1478 old ones) reads as
      // version 8 and is refused: the file carries no data a refusal could
      // withhold, and a conversion would give a version-8 application 64 times
      // as many empty records.
      {"zero bytes, whole records of both layouts", std::string(11824 * 23, '\0'),
       DataFileKind::kVersion8},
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

// Short addresses with no notes: read as old records, the pieces of their
// conversion that are not all zero have possible length bytes.
std::string ShortAddresses(std::size_t records) {
  std::string file;
  for (std::size_t i = 0; i < records; ++i) {
    testing::OldRecord r;
    r.text1 = i % 2 ? "Wolf" : "Ott";
    r.text2 = "Ida";
    r.kurz1 = std::to_string(i);
    file += testing::EncodeOldRecord(r);
  }
  return file;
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
      {"short addresses cut short, a stale byte", stale, DataFileKind::kVersion8Damaged},
      {"short addresses cut inside the notes", addresses.substr(0, 7 * 11824 + 3000),
       DataFileKind::kVersion8Damaged},
      {"worked on, a torn append", worked + worked.substr(0, 5000), DataFileKind::kVersion8Damaged},
      {"one gap byte not zero", gap, DataFileKind::kVersion8Damaged},
      {"one length byte beyond its slot", length, DataFileKind::kVersion8Damaged},
      {"worked on, a bit flipped in a gap", bit, DataFileKind::kVersion8Damaged},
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
