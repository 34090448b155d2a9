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
       DataFileKind::kNotOldRecords},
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

// Bytes of the conversion from first to last replaced by zeros.
std::string Zeroed(std::string bytes, std::size_t first, std::size_t last) {
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(first),
            bytes.begin() + static_cast<std::ptrdiff_t>(last), '\0');
  return bytes;
}

// A power loss leaves blocks of zeros and torn writes; any other difference is
// a file somebody else wrote.
TEST(MatchConversionOf, RecognisesWhatAnInterruptedRunLeavesAndNothingElse) {
  ScratchDirectory dir;
  std::string old_file = PlausibleOldFile(40);
  std::string converted = ReferenceConversion(old_file);
  WriteBytes(dir / "backup", old_file);
  std::string changed = converted;
  changed[20 * 11824 + 200] ^= 1;
  // Record 19 starts at 224656, in sector 6 (from 224256) of the block from
  // 221184; sectors 6 and 7 both hold its first bytes.
  const std::string torn = Zeroed(converted, 224768, 225280);
  const std::string inside = Zeroed(converted, 224657, 225280);
  const std::string behind = Zeroed(converted, 224256, 224768);
  for (const std::string* zeroed : {&torn, &inside, &behind}) ASSERT_NE(*zeroed, converted);
  struct Case {
    const char* name;
    std::string bytes;
    PrefixMatch match;
  } cases[] = {
      {"empty", "", PrefixMatch::kInterrupted},
      {"one record", converted.substr(0, 11824), PrefixMatch::kInterrupted},
      {"cut inside a record", converted.substr(0, 33 * 11824 + 5000), PrefixMatch::kInterrupted},
      {"zero blocks, later ones written", Zeroed(converted, 4096 * 3, 4096 * 70),
       PrefixMatch::kInterrupted},
      {"whole size, the first block zero", Zeroed(converted, 0, 4096), PrefixMatch::kInterrupted},
      {"only zeros, shorter", std::string(7 * 11824, '\0'), PrefixMatch::kInterrupted},
      {"a write torn after sector 6, the next block written", torn, PrefixMatch::kInterrupted},
      {"torn tail", Zeroed(converted, 4096 * 20 + 512, 4096 * 21).substr(0, 4096 * 21),
       PrefixMatch::kInterrupted},
      {"zeros from inside a sector", inside, PrefixMatch::kDiffers},
      {"written bytes behind zeros in one block", behind, PrefixMatch::kDiffers},
      {"zero bytes in a record, not a whole sector", Zeroed(converted, 11824 + 1, 11824 + 41),
       PrefixMatch::kDiffers},
      {"complete", converted, PrefixMatch::kComplete},
      {"one byte changed", changed, PrefixMatch::kDiffers},
      {"longer", converted + std::string(11824, '\0'), PrefixMatch::kDiffers},
      // A power loss leaves exactly this when the sector of the record start holds
      // zeros before it.
      {"zeros after a prefix", converted.substr(0, 5 * 11824) + std::string(11824, '\0'),
       PrefixMatch::kInterrupted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / "data", c.bytes);
    RecordFile backup, data;
    backup.Open(NativeFileSystem().OpenForReading(dir / "backup"), Satz3_00::kSize);
    data.Open(NativeFileSystem().OpenForReading(dir / "data"), Satz3_00::kSize);
    ReadBlock block;
    EXPECT_EQ(MatchConversionOf(backup, data, block), c.match);
    EXPECT_EQ(CheckDataFile(backup, block), DataFileKind::kOldRecords) << "after the match too";
  }
}

}  // namespace
}  // namespace qnl
