/*
 * Turns a done and total count into a whole percentage and its German text; Update holds it back
 * during the delay or while unchanged, ProgressText does not.
 */
#include "progress_display.h"

#include <algorithm>
#include <limits>

namespace qnl {
namespace {

int Percent(std::uint64_t done, std::uint64_t total) {
  // Nothing to do counts as complete, and the division below never meets a zero total.
  if (total == 0) return 100;
  std::uint64_t whole = std::min(done, total);
  // Counts too large for the product lose their low bits, not the result.
  while (whole > std::numeric_limits<std::uint64_t>::max() / 100) {
    whole >>= 1;
    total >>= 1;
  }
  return static_cast<int>(whole * 100 / total);
}

std::string Text(int percent) { return "Konvertierung läuft … " + std::to_string(percent) + " %"; }

}  // namespace

std::optional<std::string> ProgressDisplay::Update(std::uint64_t done, std::uint64_t total,
                                                   Clock::time_point now) {
  if (now - start_ < kDelay) return std::nullopt;
  int percent = Percent(done, total);
  // shown_ starts at -1, so even 0 % gets through once.
  if (percent == shown_) return std::nullopt;
  shown_ = percent;
  return Text(percent);
}

std::string ProgressText(std::uint64_t done, std::uint64_t total) {
  return Text(Percent(done, total));
}

}  // namespace qnl
