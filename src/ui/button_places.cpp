#include "button_places.h"

namespace qnl::ui {

// Real arithmetic cut towards zero, as the form's layout rule states it.
ButtonLefts PlaceButtons(int window_outer_width, int width1, int width2, int width3) {
  const double h = window_outer_width / 2.0;
  const int middle = static_cast<int>(h);
  return {middle - (static_cast<int>(1.5 * width1) + 15),
          middle - (static_cast<int>(width2 / 2.0) + 10),
          middle + (static_cast<int>(width3 / 2.0) - 5)};
}

}  // namespace qnl::ui
