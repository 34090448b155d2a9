// qnlconv --vergleichen against hand-made changes of a conversion.
#include "conversion_compare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "data_file_names.h"
#include "directory_state.h"
#include "reference_conversion.h"
#include "records.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"

#ifdef _WIN32
#include <windows.h>

#include "wide_text.h"
#endif

namespace qnl {
namespace {

using namespace testing;

// Builds directories holding a data file and its backup, has CompareWithConversion judge whether
// the data file still equals the backup's conversion, and checks the verdict, the counts and the
// status text. The expected data comes from ReferenceConversion and is then altered with Set and
// Flip at offsets reckoned from whole records of kRecord bytes. Directory snapshots on both sides
// of the call show that comparing writes nothing. A Windows-only test repeats the comparison while
// another handle holds the data file open for writing.
constexpr std::size_t kRecord = Satz8_00::kSize;

// One byte of a file set or flipped (replace, not operator[]: GCC's -O2
// takes a lambda's string for a short one).
std::string Set(const std::string& f, std::size_t at, char c) {
  std::string changed = f;
  return changed.replace(at, 1, 1, c);
}
// XOR with a nonzero mask always alters the byte, whereas Set may write the value already there.
// An offset at or past the end throws from at().
std::string Flip(const std::string& f, std::size_t at, unsigned char mask) {
  return Set(f, at, static_cast<char>(f.at(at) ^ mask));
}

TEST(Compare, CountsWhatChangedSinceTheConversion) {
  // 200 old records and a tail of 40 bytes that stays in the original.
  const std::string original = PlausibleOldFile(200, 7) + std::string(40, 'x');
  const std::string converted = ReferenceConversion(original);
  // The cases below address records up to index 199, so a wrong size must stop the test here. The
  // 40-byte tail is shorter than one 184-byte old record and adds none.
  ASSERT_EQ(converted.size(), 200 * kRecord);
  const std::string other = ReferenceConversion(PlausibleOldFile(3, 99));
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> change;
    Comparison::Verdict verdict;
    // `first` is a one-based record number, or 0 when no shared position differs. Records are
    // matched by position, and a partial one counts as a record: 150 records plus 5000 bytes give
    // one different (151) and 49 missing. With the first record dropped and three appended, 202
    // stand against 200: every shared position differs and 2 are added.
    std::uint64_t different, first, added, missing;
  } cases[] = {
      {"untouched", [](const std::string& f) { return f; }, Comparison::kSame, 0, 0, 0, 0},
      // Behind the notes' terminator and in the four bytes before the values:
      // no field's bytes, where a window's second run leaves its tails.
      {"bytes that carry no meaning",
       [](const std::string& f) {
         return Set(Set(f, 5 * kRecord + Satz8_00::Memo.end() - 1, 'z'),
                    6 * kRecord + Satz8_00::Memo.end() + 1, 'z');
       },
       Comparison::kSame, 0, 0, 0, 0},
      {"a record changed",
       [](const std::string& f) {
         // Skips the length byte and flips a bit in the first character. Index 16 is reported as
         // record 17.
         return Flip(f, 16 * kRecord + Satz8_00::Text1.offset + 1, 0x20);
       },
       Comparison::kChanged, 1, 17, 0, 0},
      {"two values changed, a name behind its length changed too",
       [](const std::string& f) {
         // Indexes 40 and 199 get a changed value and index 41 a changed length byte, hence three
         // different records, the first being 41.
         const std::string values = Flip(Flip(f, 40 * kRecord + Satz8_00::Wert1.offset, 1),
                                         199 * kRecord + Satz8_00::Wert5.offset + 7, 1);
         // A longer name reads other characters.
         return Set(values, 41 * kRecord + Satz8_00::Text2.offset, 40);
       },
       Comparison::kChanged, 3, 41, 0, 0},
      {"records added", [&](const std::string& f) { return f + other; }, Comparison::kChanged, 0, 0,
       3, 0},
      {"records missing", [](const std::string& f) { return f.substr(0, 150 * kRecord); },
       Comparison::kChanged, 0, 0, 0, 50},
      {"a torn tail", [](const std::string& f) { return f.substr(0, 150 * kRecord + 5000); },
       Comparison::kChanged, 1, 151, 0, 49},
      {"a record added, torn", [&](const std::string& f) { return f + other.substr(0, 700); },
       Comparison::kChanged, 0, 0, 1, 0},
      {"changed, added and the first record gone",
       [&](const std::string& f) { return f.substr(kRecord) + other; }, Comparison::kChanged, 200,
       1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const std::string data = c.change(converted);
    Put(dir, {{kDataFileName, data}, {kBackupFileName, original}});
    // Taken after Put, so that only what the comparison does can make the later snapshot differ.
    const FileState before = Snapshot(dir);
    ReadBlock block;
    const Comparison got = CompareWithConversion(NativeFileSystem(), dir.path(), block);
    EXPECT_EQ(got.verdict, c.verdict) << got.status;
    EXPECT_EQ(got.different, c.different);
    EXPECT_EQ(got.first_different, c.first);
    EXPECT_EQ(got.added, c.added);
    EXPECT_EQ(got.missing, c.missing);
    EXPECT_EQ(got.status, c.verdict == Comparison::kSame
                              ? status::CompareSame(200)
                              : status::CompareChanged(c.different, c.first, c.added, c.missing));
    // Both checksums over every byte, the original's tail included.
    EXPECT_EQ(got.data_sha256.size(), 64u);
    // A SHA-256 digest in hex has 64 digits; only the length is checked here, not the value.
    EXPECT_EQ(got.backup_sha256.size(), 64u);
    EXPECT_EQ(Snapshot(dir), before) << "the comparison wrote";
  }
}

TEST(Compare, SaysWhyItIsNotPossible) {
  const std::string original = PlausibleOldFile(20, 3);
  const std::string converted = ReferenceConversion(original);
  struct Case {
    const char* name;
    FileState files;
    const char* data_dir_or_link;  // planted under quirnel.qnl: "dir", or nothing
    // With neither file there, the missing data file is the one reported, not the missing backup.
    const char* status;
  } cases[] = {
      {"nothing", {}, nullptr, status::kCompareNoData},
      {"no backup", {{kDataFileName, converted}}, nullptr, status::kCompareNoBackup},
      {"a folder under the data file's name",
       {{kBackupFileName, original}},
       "dir",
       status::kCompareDataNotAFile},
      {"not converted: the data file is the original",
       {{kDataFileName, original}, {kBackupFileName, original}},
       nullptr,
       status::kCompareNotVersion8},
      {"a backup that is no original",
       {{kDataFileName, converted}, {kBackupFileName, converted}},
       nullptr,
       status::kCompareBackupNotOld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    Put(dir, c.files);
    // Only whether the pointer is null matters, not its text. The folder must exist before the
    // snapshot below, or that comparison would fail.
    if (c.data_dir_or_link)
      std::filesystem::create_directory(std::filesystem::u8path(dir / kDataFileName));
    const FileState before = Snapshot(dir);
    ReadBlock block;
    const Comparison got = CompareWithConversion(NativeFileSystem(), dir.path(), block);
    EXPECT_EQ(got.verdict, Comparison::kNotPossible);
    EXPECT_EQ(got.status, c.status);
    // A refusal, too, must leave the directory as it was.
    EXPECT_EQ(Snapshot(dir), before);
  }
}

#ifdef _WIN32
// The comparison keeps no program out: version 8, or the old program at
// another workstation, may hold quirnel.qnl open for writing meanwhile.
TEST(Compare, ReadsBesideAProgramThatWritesTheFile) {
  const std::string original = PlausibleOldFile(20, 8);
  ScratchDirectory dir;
  Put(dir, {{kDataFileName, ReferenceConversion(original)}, {kBackupFileName, original}});
  // The writer shares everything, so whether both can hold the file depends on the comparison's
  // own open: Windows refuses it unless it shares writing too.
  const HANDLE writer =
      ::CreateFileW(WideFromUtf8(dir / kDataFileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without a live writer the test would prove nothing, so it ends here.
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ReadBlock block;
  const Comparison got = CompareWithConversion(NativeFileSystem(), dir.path(), block);
  ::CloseHandle(writer);
  // Nothing was written through the handle, so the data still equals the conversion.
  EXPECT_EQ(got.verdict, Comparison::kSame) << got.status;
}
#endif

}  // namespace
}  // namespace qnl
