// Tab and Shift+Tab: the next control in the window's keyboard order that can
// take the focus, wrapping around at either end.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace qnl::ui {

// can_focus lists the controls in keyboard order; current is the index of the
// control that has the focus, or nothing. Gives nothing when no control can.
std::optional<std::size_t> NextInKeyboardOrder(const std::vector<bool>& can_focus,
                                               std::optional<std::size_t> current, bool backwards);

}  // namespace qnl::ui
