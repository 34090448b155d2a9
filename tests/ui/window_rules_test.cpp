// The window's rules without a window: the Help/Back toggle, selections, the
// data-file rule, the button places, the keyboard order and a start from a
// zip.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "palette.h"
#include "ui_texts.h"
#include "window_rules.h"

namespace qnl::ui {
namespace {

TEST(FormStateTest, StartsInHelpWithConvertDisabledAndBackCaption) {
  FormState state;
  EXPECT_EQ(state.pane(), Pane::kHelp);
  EXPECT_EQ(state.button3_caption(), text::kBack);
  EXPECT_FALSE(state.convert_enabled());
  EXPECT_EQ(state.status(), text::kStartStatus);
}

TEST(FormStateTest, ToggleAlternatesBetweenListAndHelp) {
  FormState state;
  // Two full rounds from the help pane, so a toggle that works only once in either direction
  // fails. The caption names the pane the next press leads to, not the one on show.
  const struct {
    Pane pane;
    const wchar_t* caption;
  } expected[] = {{Pane::kFileList, text::kHelp},
                  {Pane::kHelp, text::kBack},
                  {Pane::kFileList, text::kHelp},
                  {Pane::kHelp, text::kBack}};
  for (const auto& step : expected) {
    state.ToggleHelp();
    EXPECT_EQ(state.pane(), step.pane);
    EXPECT_EQ(state.button3_caption(), step.caption);
  }
}

// A list read again says where the program is only while the status tells
// nothing else: a run's or a refusal's text stays, and a selection whose file
// is gone takes Konvertieren with it.
TEST(FormStateTest, ReadingTheListAgainKeepsWhatTheStatusTells) {
  constexpr wchar_t kWhere[] = L"where";
  // Each row brings a new state into some condition with before, then reads the list once. kWhere
  // may replace the start text or the name of a selected file that is gone, and only when no data
  // file is shown; with one shown, the start text returns instead. An interrupted run keeps
  // Konvertieren enabled even though there is neither a data file nor a selection.
  const struct {
    const char* name;
    std::function<void(FormState&)> before;
    bool shows_data_file, selection_kept;
    std::wstring status;
    bool convert_enabled;
  } cases[] = {
      {"start, no data file", [](FormState&) {}, false, true, kWhere, false},
      {"start, data file", [](FormState&) {}, true, true, text::kStartStatus, false},
      {"selected, file still there", [](FormState& s) { s.Select(L"C:\\q\\quirnel.qnl"); }, true,
       true, L"quirnel.qnl", true},
      {"selected, file gone", [](FormState& s) { s.Select(L"C:\\q\\quirnel.qnl"); }, false, false,
       kWhere, false},
      {"selected, file gone, another data file",
       [](FormState& s) { s.Select(L"C:\\q\\archiv.qnl"); }, true, false, text::kStartStatus,
       false},
      {"a run's text",
       [](FormState& s) {
         s.Select(L"quirnel.qnl");
         // From here the status is the run's text and no longer the selected name, so losing the
         // selection must not bring kWhere up.
         s.SetStatus(L"Fehlgeschlagen");
         s.Converted();
       },
       false, false, L"Fehlgeschlagen", false},
      {"a refusal", [](FormState& s) { s.MayConvert(); }, false, true, text::kNothingSelected,
       false},
      {"an interrupted run", [](FormState& s) { s.InterruptedRunFound(false); }, false, true,
       text::kInterruptedRunFound, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormState state;
    c.before(state);
    state.ListRead(c.shows_data_file, c.selection_kept, kWhere);
    EXPECT_EQ(state.status(), c.status);
    EXPECT_EQ(state.convert_enabled(), c.convert_enabled);
  }
}

TEST(FormStateTest, SelectionShowsBareNameAndEnablesConvert) {
  // The name starts after the last backslash, slash or drive colon, so "D:quirnel.qnl", which has
  // no separator but the colon, still loses its drive.
  const struct {
    const wchar_t* path;
    const wchar_t* shown;
  } cases[] = {
      {L"C:\\Programme\\Quirnel\\quirnel.qnl", L"quirnel.qnl"},
      {L"Z:/tmp/archiv.qnl", L"archiv.qnl"},
      {L"D:quirnel.qnl", L"quirnel.qnl"},
      {L"quirnel.qnl", L"quirnel.qnl"},
      {L"", L""},  // nothing selected: empty status, yet enabled
  };
  for (const auto& c : cases) {
    FormState state;
    state.Select(c.path);
    EXPECT_EQ(state.status(), c.shown) << c.path;
    EXPECT_TRUE(state.convert_enabled()) << c.path;
  }
}

// Converting a file other than the one selected would be a wrong result.
TEST(FormStateTest, OnlyTheDataFileMayBeConverted) {
  // The bare name must be quirnel.qnl as a whole, in any case. The refused rows each come close:
  // another name, a longer extension, a longer name, and the right name on a folder only. An empty
  // path gets a text of its own.
  const struct {
    const wchar_t* path;
    bool may;
    const wchar_t* status;  // after a refusal
  } cases[] = {
      {L"C:\\d\\quirnel.qnl", true, nullptr},
      {L"C:\\d\\QUIRNEL.QNL", true, nullptr},
      {L"C:\\d\\Quirnel.Qnl", true, nullptr},
      {L"C:\\d\\archiv.qnl", false, text::kOnlyDataFile},
      {L"C:\\d\\quirnel.xqnl", false, text::kOnlyDataFile},
      {L"C:\\d\\xquirnel.qnl", false, text::kOnlyDataFile},
      {L"C:\\quirnel.qnl\\other.qnl", false, text::kOnlyDataFile},
      {L"", false, text::kNothingSelected},
  };
  for (const auto& c : cases) {
    FormState state;
    state.Select(c.path);
    EXPECT_EQ(state.MayConvert(), c.may) << c.path;
    // Select had enabled the button for each of these paths. MayConvert turns it off whether it
    // agrees or refuses, so a second press needs a new selection first.
    EXPECT_FALSE(state.convert_enabled()) << c.path;
    // The status is checked only after a refusal; accepted rows hold nullptr and have no text to
    // compare.
    if (!c.may) {
      EXPECT_EQ(state.status(), c.status) << c.path;
    }
  }
}

// quirnel.qnl is then no entry of the list, so no selection can be asked for.
TEST(FormStateTest, AnInterruptedRunIsFinishedWithoutASelection) {
  FormState state;
  state.InterruptedRunFound(false);
  EXPECT_EQ(state.status(), text::kInterruptedRunFound);
  EXPECT_TRUE(state.convert_enabled());
  // Agrees though nothing was selected, and uses the offer up: the next call finds neither an
  // offer nor a selection and refuses.
  EXPECT_TRUE(state.MayConvert());
  EXPECT_FALSE(state.convert_enabled());
  EXPECT_FALSE(state.MayConvert()) << "once only";

  FormState after_run;
  after_run.SetStatus(L"Konvertierung fehlgeschlagen (Datentr\u00e4ger voll)");
  // With true the status already there stays, so the user can still read why the run failed, while
  // the button is enabled all the same.
  after_run.InterruptedRunFound(true);
  EXPECT_EQ(after_run.status(), L"Konvertierung fehlgeschlagen (Datentr\u00e4ger voll)");
  EXPECT_TRUE(after_run.convert_enabled());

  FormState selected;
  selected.InterruptedRunFound(false);
  // Selecting withdraws the offer to finish the run. Otherwise MayConvert would agree here while
  // the status names archiv.qnl.
  selected.Select(L"C:\\d\\archiv.qnl");
  EXPECT_FALSE(selected.MayConvert()) << "a selection follows the usual rules";
  EXPECT_EQ(selected.status(), text::kOnlyDataFile);
}

TEST(ButtonPlacesTest, AroundTheMiddleOfTheOuterWidth) {
  // For equal widths w the rows follow from the middle m = outer / 2: m - 1.5w - 15, m - w/2 - 10
  // and m + w/2 - 5, each division cut to whole pixels. 900 with 200 gives 450 - 300 - 15 = 135,
  // 450 - 100 - 10 = 340 and 450 + 100 - 5 = 545, so the gaps do not grow with the scale. In the
  // narrow last row the first button lands at -90: places are not held inside the window.
  const struct {
    int outer, w1, w2, w3;
    ButtonLefts lefts;
  } cases[] = {
      // The design widths: 165 and 60 left of the middle, 45 right of it.
      {450, 100, 100, 100, {60, 165, 270}},
      {451, 100, 100, 100, {60, 165, 270}},  // half a pixel of middle is cut
      {443, 100, 100, 100, {56, 161, 266}},
      {900, 200, 200, 200, {135, 340, 545}},  // 200 % scale
      {451, 101, 101, 101, {59, 165, 270}},   // 151.5 and 50.5 are cut
      {150, 100, 100, 100, {-90, 15, 120}},
  };
  for (const auto& c : cases) {
    ButtonLefts got = PlaceButtons(c.outer, c.w1, c.w2, c.w3);
    EXPECT_EQ(got.button1, c.lefts.button1) << c.outer << " " << c.w1;
    EXPECT_EQ(got.button2, c.lefts.button2) << c.outer << " " << c.w1;
    EXPECT_EQ(got.button3, c.lefts.button3) << c.outer << " " << c.w1;
  }
}

TEST(KeyboardOrderTest, SkipsWhatCannotTakeTheFocusAndWraps) {
  // Only entries 1, 2 and 4 can take the focus.
  const std::vector<bool> some = {false, true, true, false, true, false};
  // Without a start the search begins at the near end: 1 forwards, 4 backwards. From 4 forwards it
  // passes 5, wraps, passes 0 and stops at 1; from 1 backwards it passes 0 and 5 and stops at 4.
  // The start itself need not be able to take the focus, as 0 and 5 show.
  const struct {
    std::optional<std::size_t> from;
    bool backwards;
    std::optional<std::size_t> to;
  } cases[] = {
      {std::nullopt, false, 1},
      {std::nullopt, true, 4},
      {1, false, 2},
      {2, false, 4},
      {4, false, 1},
      {1, true, 4},
      {0, false, 1},
      {5, true, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextInKeyboardOrder(some, c.from, c.backwards), c.to)
        << (c.from ? int(*c.from) : -1) << (c.backwards ? " back" : "");
  // With no entry able to take the focus the search ends after one round with no result. A single
  // able entry is its own successor.
  EXPECT_EQ(NextInKeyboardOrder({false, false}, 0, false), std::nullopt);
  EXPECT_EQ(NextInKeyboardOrder({true}, 0, false), 0u);
  EXPECT_EQ(NextInKeyboardOrder({}, std::nullopt, false), std::nullopt);
}

// Mixes the permitted spellings: a comment line, a comment after a value, an equals sign without
// spaces, both line endings, an empty line and a last line without an end. The refusal test below
// edits this text by searching for parts of it, so those parts must stay spelt as they are.
constexpr char kFullStyle[] =
    "# comment\n"
    "window = EAE5F5\n  panel=D3C8EC  # trailing comment\r\n"
    "bevel_light = FFFFFF\nbevel_dark = 8E80B8\ntext = 2B2141\n\n"
    "field = FCFBFF\nfield_text = 2B2141\nselection = 6F58B0\nselection_text = FFFFFF\n"
    "button = E4DDF4\nbutton_pressed = C4B6E4\nbutton_border = 6B5B9C\n"
    "button_text = 2B2141\ndisabled_text = 9D96B3";

TEST(PaletteTest, ReadsEveryKeyAsGdiColour) {
  auto palette = ParsePalette(kFullStyle);
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->window, 0xF5E5EAu);  // RRGGBB in the text, 0x00BBGGRR in GDI
  EXPECT_EQ(palette->panel, 0xECC8D3u);
  // The last key, which has no line end behind it, is read too.
  EXPECT_EQ(palette->disabled_text, 0xB3969Du);
  // No key sets this; a style that parses brings it along.
  EXPECT_TRUE(palette->draws_buttons);
}

TEST(PaletteTest, RefusesAnIncompleteOrMalformedStyle) {
  const std::string full = kFullStyle;
  auto replaced = [&](const std::string& what, const std::string& with) {
    std::string s = full;
    // Changes a copy, at the first match only. The searched text must occur: replace throws when
    // find comes back with npos.
    return s.replace(s.find(what), what.size(), with);
  };
  // Each entry but the empty one breaks a single rule, so a failure points at that rule. Added
  // lines start with a line break because the full style ends without one.
  const std::string broken[] = {
      replaced("window = EAE5F5\n", ""),             // a key missing
      full + "\nwindow = 000000",                    // a key twice
      full + "\ncolour = 000000",                    // an unknown key
      replaced("EAE5F5", "EAE5F"),                   // five digits
      replaced("EAE5F5", "EAE5FG"),                  // not hex
      replaced("EAE5F5", "+AE5F5"),                  // a sign
      replaced("window = EAE5F5", "window EAE5F5"),  // no '='
      "",
  };
  for (const auto& text : broken) EXPECT_FALSE(ParsePalette(text)) << text;
}

// The window's status without a data file says "started from inside the zip"
// for a folder below the temporary one, and "wrong folder" elsewhere.
TEST(StartedFromZip, AFolderBelowTheTemporaryOneIsAZipsWholeComponentsWithoutRegardToCase) {
  // Ends in a backslash while most of the directories below do not, so the comparison may not
  // depend on it.
  const std::string temp = "C:\\Users\\Anna\\AppData\\Local\\Temp\\";
  // A plain text prefix would get several rows wrong: Temperatur begins with Temp but is another
  // folder, slashes and a different case still mean the same folder, and the temporary folder
  // itself does not lie below itself.
  const struct {
    const char* directory;
    bool from_zip;
  } cases[] = {
      {"C:\\Users\\Anna\\AppData\\Local\\Temp\\Temp1_quirnel-konverter.zip", true},
      {"C:\\Users\\Anna\\AppData\\Local\\Temp\\7zO4A1B\\Programm", true},
      {"c:\\users\\ANNA\\appdata\\local\\temp\\Temp1_q.zip", true},
      {"C:/Users/Anna/AppData/Local/Temp/Temp1_q.zip/", true},
      {"C:\\Users\\Anna\\AppData\\Local\\Temp", false},  // the folder itself
      {"C:\\Users\\Anna\\AppData\\Local\\Temp\\", false},
      {"C:\\Users\\Anna\\AppData\\Local\\Temperatur\\Quirnel", false},
      {"C:\\Users\\Anna\\AppData\\Local", false},
      {"D:\\Users\\Anna\\AppData\\Local\\Temp\\Temp1_q.zip", false},
      {"C:\\Quirnel", false},
      {"\\\\server\\praxis\\Quirnel", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(StartedFromZip(c.directory, temp), c.from_zip);
  }
  // As a text prefix, an empty folder would match every directory.
  EXPECT_FALSE(StartedFromZip("C:\\Quirnel", "")) << "no temporary folder: nothing lies below it";
}

}  // namespace
}  // namespace qnl::ui
