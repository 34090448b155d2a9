// When and what a front end shows of a running conversion (UTF-8 text). It
// lives in the core because both front ends, the window and qnlconv, show the
// same text at the same moments, and it needs nothing of Windows.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qnl {

class ProgressDisplay {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDelay{500};

  explicit ProgressDisplay(Clock::time_point start) : start_(start) {}

  // The text to show now, or nothing: a short run shows no progress at all,
  // and the same percentage is not shown twice.
  std::optional<std::string> Update(std::uint64_t done, std::uint64_t total, Clock::time_point now);

 private:
  Clock::time_point start_;
  int shown_ = -1;
};

// "Konvertierung läuft … 37 %", rounded down so that 100 % means done.
std::string ProgressText(std::uint64_t done, std::uint64_t total);

}  // namespace qnl
