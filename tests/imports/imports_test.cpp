// Both executables load on Windows 7 SP1: neither imports a function that
// only a later Windows has (newer_than_windows7.txt beside this file).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "pe_imports.h"
#include "scratch_directory.h"

namespace qnl::testing {
namespace {

std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::vector<std::string> Patterns() {
  std::istringstream list(ReadBytes(QNL_NEWER_THAN_WINDOWS7));
  std::vector<std::string> patterns;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') patterns.push_back(Lower(line));
  }
  return patterns;
}

bool Matches(const std::string& pattern, const std::string& name) {
  if (pattern.ends_with('*')) return name.starts_with(pattern.substr(0, pattern.size() - 1));
  return name == pattern;
}

std::string BesideThisTest(const char* name) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (std::filesystem::path(self).parent_path() / name).string();
}

TEST(ImportsTest, NothingNewerThanWindows7) {
  const std::vector<std::string> patterns = Patterns();
  ASSERT_GT(patterns.size(), 20u);
  const struct {
    const char* program;
    const char* surely_imported;  // shows that the table was read at all
  } programs[] = {
      {"Zaruvaduzedodo8_00.exe", "user32.dll!createwindowexw"},
      {"qnlconv.exe", "kernel32.dll!createfilew"},
  };
  for (const auto& p : programs) {
    const auto imports = ReadImports(ReadBytes(BesideThisTest(p.program)));
    ASSERT_TRUE(imports) << p.program;
    std::vector<std::string> names;
    for (const Import& i : *imports) names.push_back(Lower(i.dll + "!" + i.function));
    EXPECT_NE(std::ranges::find(names, p.surely_imported), names.end()) << p.program;
    for (const std::string& name : names)
      for (const std::string& pattern : patterns)
        EXPECT_FALSE(Matches(pattern, name)) << name << " in " << p.program;
  }
}

}  // namespace
}  // namespace qnl::testing
