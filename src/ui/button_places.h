// Where FormCreate puts the three buttons: around the middle of the window's
// outer width, computed once.
#pragma once

namespace qnl::ui {

struct ButtonLefts {
  int button1, button2, button3;
};

ButtonLefts PlaceButtons(int window_outer_width, int width1, int width2, int width3);

}  // namespace qnl::ui
