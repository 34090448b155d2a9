#include "path_join.h"

#include <gtest/gtest.h>

namespace qnl {
namespace {

// The window's status shows the selection's last name, the core's texts the
// backup's; the Win32 backend looks in the folder before it.
TEST(LeafOf, IsWhatFollowsTheLastSeparatorOrADrivesColon) {
  const struct {
    const char* path;
    const char* leaf;
  } cases[] = {
      {"C:\\Programme\\Quirnel\\quirnel.qnl", "quirnel.qnl"},
      {"Z:/tmp/archiv.qnl", "archiv.qnl"},
      {"\\\\server\\praxis\\quirnel-1.qnb", "quirnel-1.qnb"},
      {"/home/anna/quirnel.qnb", "quirnel.qnb"},
      {"D:quirnel.qnl", "quirnel.qnl"},  // drive-relative
      {"quirnel.qnl", "quirnel.qnl"},
      {"a:b", "b"},
      {"ab:c", "ab:c"},  // no drive: a name with a colon stays whole
      {"C:\\Quirnel\\", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeafOf(std::string_view(c.path)), c.leaf) << c.path;
    const std::wstring wide(c.path, c.path + std::char_traits<char>::length(c.path));
    const std::string_view leaf(c.leaf);
    EXPECT_EQ(LeafOf(std::wstring_view(wide)), std::wstring(leaf.begin(), leaf.end())) << c.path;
  }
}

}  // namespace
}  // namespace qnl
