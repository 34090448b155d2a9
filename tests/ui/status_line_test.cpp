// Every status text in the real status line: whole, and at the status font's
// full size at each DPI the window supports. A text drawn smaller is the one
// the user reads worst, and the longest texts are the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "all_status_texts.h"
#include "painted.h"
#include "ui_texts.h"
#include "wide_text.h"
#include "window_fixture.h"

namespace qnl::ui::testing {
namespace {

struct Shown {
  std::string name;
  std::string text;  // UTF-8, as SetStatus takes it
};

// The one list: the run's texts in their longest forms and the window's own;
// qnlconv's own texts stand on lines of their own.
std::vector<Shown> AllTexts() {
  std::vector<Shown> all;
  for (const auto& listed : status::AllStatusTexts())
    if (listed.in_window) all.push_back({listed.name, listed.text});
  for (const auto& [name, text] : text::kStatusTexts) all.push_back({name, Utf8FromWide(text)});
  return all;
}

using StatusLineTest = WindowTest;

TEST_F(StatusLineTest, TheListHoldsEveryTextOnce) {
  const std::vector<Shown> all = AllTexts();
  EXPECT_GE(all.size(), 45u);
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i].text, all[j].text);
}

TEST_F(StatusLineTest, EveryTextShowsAtFullSizeAtEveryDpi) {
  TForm1& f = Open();
  for (int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(dpi);
    MoveToDpi(f.hwnd(), dpi);
    Pump();
    const int full = MulDiv(15, dpi, 96);
    for (const Shown& shown : AllTexts()) {
      f.SetStatus(shown.text);
      EXPECT_EQ(f.Panel3.CaptionHeight(), full)
          << shown.name << ": \"" << shown.text << "\" (" << WideFromUtf8(shown.text).size()
          << " characters) is drawn smaller";
    }
  }
}

// A text cut at both ends would hide what happened to the data: each one keeps
// clear of the status line's edges and leaves ink between them.
TEST_F(StatusLineTest, EveryTextShowsWhole) {
  TForm1& f = Open();
  for (const Shown& shown : AllTexts()) {
    f.SetStatus(shown.text);
    Painted painted(f.Panel3.hwnd());
    const int last = painted.size().right - 1, height = painted.size().bottom;
    int ink = 0;
    for (int y = 2; y < height - 2; ++y) {
      for (int x : {1, 2, last - 2, last - 1})
        EXPECT_EQ(painted.At(x, y), f.look().window) << shown.text << " at " << x << "," << y;
      for (int x = 1; x < last; ++x) ink += painted.At(x, y) != f.look().window;
    }
    EXPECT_GT(ink, 100) << shown.text;
  }
}

}  // namespace
}  // namespace qnl::ui::testing
