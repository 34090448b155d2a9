// Every text a conversion run can leave in the status line, each in its
// longest form, with the fixed ASCII key and the exit code that a batch reads
// for it: a framed failure once per reason it can carry, figures at their
// widest. The status line's size test, the guide check and the keys of
// qnlconv's report and the log read this list, so a new text in
// status_texts.h belongs here too.
#pragma once

#include <string>
#include <vector>

namespace qnl {

// What a batch does next, by qnlconv's exit code (ERRORLEVEL), for a run and
// for the forecast of one alike.
namespace exit_code {
inline constexpr int kConverted = 0;       // an interrupted run completed included
inline constexpr int kNotNeeded = 1;       // already converted, already version 8
inline constexpr int kFailedInPlace = 2;   // failed; the original unchanged or restored
inline constexpr int kFailedMoved = 3;     // failed; the original not under its name
inline constexpr int kWrongCall = 4;       // nothing done
inline constexpr int kFixable = 5;         // nothing changed; can be mended in the office
inline constexpr int kNotConvertible = 6;  // nothing changed; this file cannot be converted
inline constexpr int kCancelled = 7;       // Ctrl+C; nothing changed
}  // namespace exit_code

namespace status {

struct NamedText {
  std::string name;
  std::string text;  // UTF-8, in its longest form
  // The form the guide quotes when the longest one is not it: the same text
  // with ordinary figures.
  std::string quoted = {};
  std::string key = {};  // ASCII, fixed for good: batches and reports match it
  int exit_code = 0;
  // A text with a name or a figure inside: what stands before and after it.
  std::string before = {}, after = {};
  // Shown in the window's status line too; false for qnlconv's own texts,
  // each printed on a line of its own.
  bool in_window = true;
};

std::vector<NamedText> AllStatusTexts();

// The key and exit code of the status text a run left; a text not in the list
// (none should be) is "UNBEKANNT", exit code 2.
struct StatusKey {
  std::string key;
  int exit_code;
};
StatusKey KeyOfStatus(const std::string& status);

}  // namespace status
}  // namespace qnl
