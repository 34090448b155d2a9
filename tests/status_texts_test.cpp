// Status texts built from figures.
#include "status_texts.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace qnl
