/*
 * Checks how VirtualStoreFolder turns a directory in a Program Files folder into its counterpart
 * below VirtualStore in the user's local data, or into an empty string where there is none. The
 * first test fixes the matching rules with one set of folders; the second keeps the directories
 * and varies the folders as different systems hand them over.
 */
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
    // Empty when the directory has no counterpart.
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
    // The drive goes and the rest keeps the directory's own spelling: "c:\PROGRAM FILES\Quirnel\"
    // ends in "\PROGRAM FILES\Quirnel", without its last backslash and not respelt like the known
    // folder.
    EXPECT_EQ(VirtualStoreFolder(c.directory, folders), c.store);
  }
  EXPECT_EQ(VirtualStoreFolder("C:\\Program Files\\Quirnel", {{"C:\\Program Files"}, ""}), "")
      << "no LOCALAPPDATA: no VirtualStore (Windows XP)";
  // Taken as a prefix, an empty entry would match this path and produce a folder.
  EXPECT_EQ(VirtualStoreFolder("/home/anna", {{"", ""}, "/home/anna"}), "")
      << "empty folders match nothing";
}

// The backend hands over ProgramFiles, ProgramFiles(x86) and ProgramW6432 as
// the process sees them. Under 64-bit Windows a 32-bit program's ProgramFiles
// is Program Files (x86); an old installation in either folder must still be
// found, through ProgramW6432 for the other one.
TEST(VirtualStoreFolder, FindsBothProgramFilesFoldersWhateverTheProgramsWordSize) {
  const std::string local = "C:\\Users\\Anna\\AppData\\Local";
  const std::string store = local + "\\VirtualStore";
  const std::string x64 = "C:\\Program Files", x86 = "C:\\Program Files (x86)";
  struct Case {
    const char* system;
    // In the order ProgramFiles, ProgramFiles(x86), ProgramW6432, then the local data folder.
    KnownFolders folders;
    std::string in_program_files, in_program_files_x86;
  } cases[] = {
      {"64-bit program, 64-bit Windows",
       {{x64, x86, x64}, local},
       store + "\\Program Files\\Quirnel",
       store + "\\Program Files (x86)\\Quirnel"},
      {"32-bit program, 64-bit Windows",
       {{x86, x86, x64}, local},
       store + "\\Program Files\\Quirnel",
       store + "\\Program Files (x86)\\Quirnel"},
      {"32-bit program, 32-bit Windows",
       {{x64, "", ""}, local},
       store + "\\Program Files\\Quirnel",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    // In the second row only the third entry names this folder, as the first two both hold the x86
    // one.
    EXPECT_EQ(VirtualStoreFolder(x64 + "\\Quirnel", c.folders), c.in_program_files);
    // On 32-bit Windows only "C:\Program Files" is known, and "Program Files (x86)" is a different
    // component, so nothing is found.
    EXPECT_EQ(VirtualStoreFolder(x86 + "\\Quirnel", c.folders), c.in_program_files_x86);
  }
}

}  // namespace
}  // namespace qnl
