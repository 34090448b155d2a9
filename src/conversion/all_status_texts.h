// Every text a conversion run can leave in the status line, each in its
// longest form: a framed failure once per reason it can carry, figures at
// their widest. The status line's size test and the guide check read this
// list, so a new text in status_texts.h belongs here too.
#pragma once

#include <string>
#include <vector>

namespace qnl::status {

struct NamedText {
  std::string name;
  std::string text;  // UTF-8, in its longest form
  // The form the guide quotes when the longest one is not it: the same text
  // with ordinary figures.
  std::string quoted = {};
};

std::vector<NamedText> AllStatusTexts();

}  // namespace qnl::status
