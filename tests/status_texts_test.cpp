// Status texts built from figures.
#include "status_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "all_status_texts.h"

namespace qnl {
namespace {

TEST(StatusTexts, NotEnoughSpaceSaysWhatIsMissingInWholeMB) {
  constexpr std::uint64_t kMB = 1 << 20;
  const struct {
    std::uint64_t needed, free;
    const char* text;
  } cases[] = {
      {4800 * 11824, 160 * 1024, "Nichts geändert: Es fehlen 54 MB Speicherplatz."},
      // One byte short is never "0 MB".
      {10 * kMB + 1, 10 * kMB, "Nichts geändert: Es fehlen 1 MB Speicherplatz."},
      {1255 * kMB, 0, "Nichts geändert: Es fehlen 1.255 MB Speicherplatz."},
      // Past 4 GiB: 363,300 records beside 3 GiB free.
      {363300 * std::uint64_t{11824}, 3 * (std::uint64_t{1} << 30),
       "Nichts geändert: Es fehlen 1.025 MB Speicherplatz."},
      {1'234'567 * kMB, 0, "Nichts geändert: Es fehlen 1.234.567 MB Speicherplatz."},
  };
  for (const auto& c : cases) EXPECT_EQ(status::NotEnoughSpace(c.needed, c.free), c.text);
}

// A batch sorts its folders by these keys and exit codes: every text a run
// can end with has one, in both its forms, each key names one kind of text,
// and no text of another kind is taken for it.
TEST(StatusKeys, EveryEndOfARunHasItsOwnKeyAndExitCode) {
  std::map<std::string, std::string> kind_of_key;
  for (const auto& listed : status::AllStatusTexts()) {
    if (listed.name == "ProgressText") continue;
    SCOPED_TRACE(listed.name);
    ASSERT_FALSE(listed.key.empty());
    for (char c : listed.key)
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    const auto [at, added] = kind_of_key.emplace(listed.key, listed.name);
    EXPECT_EQ(at->second, listed.name) << listed.key << " serves two kinds of text";
    for (const std::string& text : {listed.text, listed.quoted}) {
      if (text.empty()) continue;
      const status::StatusKey found = status::KeyOfStatus(text);
      EXPECT_EQ(found.key, listed.key) << text;
      EXPECT_EQ(found.exit_code, listed.exit_code) << text;
    }
  }
  EXPECT_EQ(status::KeyOfStatus("Datei wurde konvertiert.").key, "UNBEKANNT");
  EXPECT_EQ(status::KeyOfStatus(status::kConvertedOlderKeptBefore).key, "UNBEKANNT");
}

// The exit code tells a batch what to do next: the same kind of ending, the
// same code; the failures where the text says where the original went apart.
TEST(StatusKeys, ExitCodesFollowWhatTheBatchDoesNext) {
  const struct {
    std::string text;
    int exit_code;
  } cases[] = {
      {status::kConverted, 0},
      {status::ConvertedOlderKept("quirnel-2.qnb"), 0},
      {status::kAlreadyConverted, 1},
      {status::kVersion8, 1},
      {status::FailedRestored(status::kReasonDiskFull), 2},
      {status::FailedOlderKept("quirnel-3.qnb"), 2},
      {status::kFailedNotRestored, 3},
      {status::kOriginalGone, 3},
      {status::kDataInUse, 5},
      {status::kAnotherRun, 5},
      {status::kNoWriteRights, 5},
      {status::NotEnoughSpace(100, 10), 5},
      {status::kInVirtualStore, 5},
      {status::kDataIsLink, 5},
      {status::kNoDataFile, 6},
      {status::kNotOldRecords, 6},
      {status::kVersion8Damaged, 6},
      {status::kCancelled, 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(status::KeyOfStatus(c.text).exit_code, c.exit_code) << c.text;
}

}  // namespace
}  // namespace qnl
