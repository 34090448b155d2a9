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

// What a program imports at load time is loaded before any code of it runs,
// from its folder where Windows looks there first. Only kernel32 and the C
// runtime, which Windows always takes from its own directory, may be loaded
// so; every other DLL is delay-loaded, after the entry has kept DLLs to the
// system directory.
bool LoadedBeforeTheEntry(const std::string& dll) {
  return dll == "kernel32.dll" || dll == "msvcrt.dll" || dll.starts_with("api-ms-win-crt-");
}

const char* const kPrograms[] = {"Zaruvaduzedodo8_00.exe", "qnlconv.exe"};

TEST(ImportsTest, NothingNewerThanWindows7) {
  const std::vector<std::string> patterns = Patterns();
  ASSERT_GT(patterns.size(), 20u);
  const struct {
    const char* program;
    const char* surely_imported;  // shows that the table was read at all
  } programs[] = {
      {"Zaruvaduzedodo8_00.exe", "createwindowexw"},
      {"qnlconv.exe", "createfilew"},
  };
  for (const auto& p : programs) {
    const std::string image = ReadBytes(BesideThisTest(p.program));
    const auto imports = ReadImports(image);
    ASSERT_TRUE(imports) << p.program;
    std::vector<std::string> names, functions;
    for (const Import& i : *imports) names.push_back(Lower(i.dll + "!" + i.function));
    // Delay-loaded functions fail at their first call where Windows lacks
    // them; the import table does not name them, the symbols of the build do,
    // without their DLL.
    for (const ImportSlot& slot : ImportSlots(image)) functions.push_back(Lower(slot.function));
    EXPECT_NE(std::ranges::find(functions, p.surely_imported), functions.end()) << p.program;
    for (const std::string& pattern : patterns) {
      for (const std::string& name : names)
        EXPECT_FALSE(Matches(pattern, name)) << name << " in " << p.program;
      const std::string function = pattern.substr(pattern.find('!') + 1);
      if (function == "*" || pattern.find('!') == std::string::npos) continue;
      for (const std::string& name : functions)
        EXPECT_FALSE(Matches(function, name)) << pattern << " delay-loaded in " << p.program;
    }
  }
}

TEST(ImportsTest, OnlyKernel32AndTheCRuntimeAtLoadTime) {
  for (const char* program : kPrograms) {
    const auto imports = ReadImports(ReadBytes(BesideThisTest(program)));
    ASSERT_TRUE(imports) << program;
    bool kernel32 = false;
    for (const Import& i : *imports) {
      const std::string dll = Lower(i.dll);
      kernel32 = kernel32 || dll == "kernel32.dll";
      EXPECT_TRUE(LoadedBeforeTheEntry(dll)) << dll << "!" << i.function << " in " << program;
    }
    EXPECT_TRUE(kernel32) << program;
  }
}

// The 32-bit linker once dropped the stubs that load a delayed DLL: every
// slot held 0, and the first call into user32 or advapi32 jumped there.
TEST(ImportsTest, EveryDelayLoadedFunctionFirstReachesTheStubThatLoadsIt) {
  for (const char* program : kPrograms) {
    int delayed = 0;
    for (const ImportSlot& slot : ImportSlots(ReadBytes(BesideThisTest(program)))) {
      if (slot.filled_by_loader) continue;
      ++delayed;
      EXPECT_TRUE(slot.leads_into_code) << slot.function << " in " << program;
    }
    EXPECT_GT(delayed, 5) << program;
  }
}

}  // namespace
}  // namespace qnl::testing
