#include "virtual_store.h"

#include <gtest/gtest.h>

namespace qnl {
namespace {

TEST(VirtualStoreFolder, MatchesProgramFilesFoldersOnWholeComponentsWithoutRegardToCase) {
  const KnownFolders folders{{"C:\\Program Files", "C:\\Program Files (x86)", ""},
                             "C:\\Users\\Anna\\AppData\\Local"};
  const std::string store = "C:\\Users\\Anna\\AppData\\Local\\VirtualStore";
  struct Case {
    const char* directory;
    std::string store;
  } cases[] = {
      {"C:\\Program Files\\Quirnel", store + "\\Program Files\\Quirnel"},
      {"C:\\Program Files (x86)\\Quirnel\\Daten", store + "\\Program Files (x86)\\Quirnel\\Daten"},
      {"c:\\PROGRAM FILES\\Quirnel\\", store + "\\PROGRAM FILES\\Quirnel"},
      {"C:/Program Files/Quirnel", store + "\\Program Files\\Quirnel"},
      {"C:\\Program Files", store + "\\Program Files"},
      {"C:\\Program Files Extra\\Quirnel", ""},
      {"C:\\Program\\Quirnel", ""},
      {"D:\\Program Files\\Quirnel", ""},
      {"C:\\Quirnel", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(VirtualStoreFolder(c.directory, folders), c.store);
  }
  EXPECT_EQ(VirtualStoreFolder("C:\\Program Files\\Quirnel", {{"C:\\Program Files"}, ""}), "")
      << "no LOCALAPPDATA: no VirtualStore (Windows XP)";
  EXPECT_EQ(VirtualStoreFolder("/home/anna", {{"", ""}, "/home/anna"}), "")
      << "empty folders match nothing";
}

}  // namespace
}  // namespace qnl
