#include "keyboard_order.h"

namespace qnl::ui {

std::optional<std::size_t> NextInKeyboardOrder(const std::vector<bool>& can_focus,
                                               std::optional<std::size_t> current, bool backwards) {
  const std::size_t n = can_focus.size();
  if (n == 0) return std::nullopt;
  // Without a focus, Tab starts at the first control and Shift+Tab at the last.
  std::size_t at = current ? *current : (backwards ? 0 : n - 1);
  for (std::size_t step = 0; step < n; ++step) {
    at = backwards ? (at + n - 1) % n : (at + 1) % n;
    if (can_focus[at]) return at;
  }
  return std::nullopt;
}

}  // namespace qnl::ui
