// Paths as the Win32 code hands them to the file API: the prefix from
// MAX_PATH on, after the system made them absolute and normalised.
#include "win32_path.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_directory.h"
#include "wide_text.h"

namespace qnl::win32 {
namespace {

std::wstring Xs(std::size_t count) { return std::wstring(count, L'x'); }

std::wstring CurrentDirectory() {
  // GetCurrentDirectoryW takes the size before the buffer, so the lambda swaps the two.
  return GrowingText(
      [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
}

TEST(ApiPath, IsTheSystemsFullPathWithThePrefixFromTheLimitOn) {
  const std::wstring here = CurrentDirectory();
  // With at most 99 characters here, a backslash and quirnel.qnl make 111 at most, so the short
  // relative name stays under the limit.
  ASSERT_LT(here.size(), 100u);
  // 5 + 150 + 1 + 150 = 306 characters, past the limit from any directory, while each component
  // stays below the 255 a file name may have.
  const std::wstring deep = L"tief\\" + Xs(150) + L"\\" + Xs(150);
  const std::wstring in_here = L"\\\\?\\" + here + L"\\" + deep;
  // The drive's 3 characters plus kMaxPath - 4 give kMaxPath - 1, the longest path that still goes
  // without the prefix.
  const std::wstring below = L"C:\\" + Xs(kMaxPath - 4), at_limit = below + L"x";
  const struct {
    const char* name;
    std::wstring given, want;
  } cases[] = {
      {"current directory", L"", L""},
      {"relative", L"quirnel.qnl", L"quirnel.qnl"},
      {"relative, past the limit", deep, in_here},
      {"forward slashes", L"tief/" + Xs(150) + L"/" + Xs(150), in_here},
      {"dots", L".\\alt\\..\\tief\\.\\" + Xs(150) + L"\\" + Xs(150), in_here},
      {"one below the limit", below, below},
      {"exactly at the limit", at_limit, L"\\\\?\\" + at_limit},
      {"at the limit, forward slashes", L"C:/" + Xs(kMaxPath - 3), L"\\\\?\\" + at_limit},
      {"share", L"\\\\server\\praxis\\" + deep, L"\\\\?\\UNC\\server\\praxis\\" + deep},
      {"share, forward slashes", L"//server/praxis/tief/" + Xs(150) + L"/" + Xs(150),
       L"\\\\?\\UNC\\server\\praxis\\" + deep},
      {"already prefixed", L"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + deep},
  };
  for (const auto& c : cases) EXPECT_EQ(ApiPath(c.given), c.want) << c.name;
  // An explicit limit replaces the default: this path has exactly kMaxDirectoryPath characters.
  EXPECT_EQ(ApiPath(L"C:\\" + Xs(kMaxDirectoryPath - 3), kMaxDirectoryPath),
            L"\\\\?\\C:\\" + Xs(kMaxDirectoryPath - 3));
}

// A folder past MAX_PATH, made through the prefix; its full long form is
// told without it, as the user sees it.
TEST(ApiPath, ReachesAFolderPastTheLimitThatIsToldWithoutThePrefix) {
  const testing::ScratchDirectory scratch;
  // Starts from the long form, since a short 8.3 name in the scratch path would break the
  // comparison with LongFullPath below.
  std::wstring folder = LongFullPath(WideFromUtf8(scratch.path()));
  // Each level adds 101 characters, 303 in all; CreateDirectoryW makes only the last component, so
  // parents come first.
  for (int level = 0; level < 3; ++level) {
    folder += L"\\" + Xs(100);
    ASSERT_TRUE(::CreateDirectoryW(ApiPath(folder, kMaxDirectoryPath).c_str(), nullptr))
        << ::GetLastError();
  }
  ASSERT_GT(folder.size(), kMaxPath);
  const DWORD attributes = ::GetFileAttributesW(ApiPath(folder).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would also pass on
  // failure.
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(LongFullPath(folder), folder);
  // The dot component goes, the trailing backslash stays.
  EXPECT_EQ(LongFullPath(folder + L"\\.\\"), folder + L"\\");
}

}  // namespace
}  // namespace qnl::win32
