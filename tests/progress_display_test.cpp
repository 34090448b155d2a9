/*
 * Checks when the progress line appears and which percentage it shows. Update gets the time as an
 * argument, so the tests step through it without waiting.
 */
#include "progress_display.h"

#include <gtest/gtest.h>

#include <limits>

namespace qnl {
namespace {

TEST(ProgressDisplayTest, ShowsNothingInTheFirstHalfSecondAndEachPercentOnce) {
  using namespace std::chrono_literals;
  const ProgressDisplay::Clock::time_point t0{};
  ProgressDisplay display(t0);
  EXPECT_FALSE(display.Update(10, 100, t0 + 499ms));
  EXPECT_EQ(display.Update(37, 100, t0 + 500ms), "Konvertierung läuft … 37 %");
  // Time alone brings no new text; the percentage has to change.
  EXPECT_FALSE(display.Update(37, 100, t0 + 600ms));
  EXPECT_FALSE(display.Update(375, 1000, t0 + 700ms));  // still 37 %
  EXPECT_EQ(display.Update(100, 100, t0 + 800ms), "Konvertierung läuft … 100 %");
}

// Multiplying done by 100 first would wrap for the largest counts. kMax is odd, so kMax / 2 lies
// just below one half and gives 49. A total of zero, or more done than the total, shows 100.
TEST(ProgressDisplayTest, PercentRoundsDownAndNeverOverflows) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;  // where 32-bit counts end
  const struct {
    std::uint64_t done, total;
    const char* text;
  } cases[] = {
      {0, 40000, "Konvertierung läuft … 0 %"},
      {39999, 40000, "Konvertierung läuft … 99 %"},
      {40000, 40000, "Konvertierung läuft … 100 %"},
      {kMax / 2, kMax, "Konvertierung läuft … 49 %"},
      {kMax, kMax, "Konvertierung läuft … 100 %"},
      {5, 0, "Konvertierung läuft … 100 %"},
      {7, 3, "Konvertierung läuft … 100 %"},
      {3 * kFourGiB, 4 * kFourGiB, "Konvertierung läuft … 75 %"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressText(c.done, c.total), c.text) << c.done;
}

}  // namespace
}  // namespace qnl
