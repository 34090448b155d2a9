// The built program itself: its resources, and a start and close in a
// directory, with the style found (no error box) and exit code 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "other_process.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "version.h"

namespace {

std::wstring ProgramPath(const wchar_t* name = L"Zaruvaduzedodo8_00.exe") {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (std::filesystem::path(self).parent_path() / name).wstring();
}

// A loaded copy of the program's resources.
class ProgramResources {
 public:
  explicit ProgramResources(const wchar_t* name = L"Zaruvaduzedodo8_00.exe")
      : module_(LoadLibraryExW(ProgramPath(name).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ProgramResources() {
    if (module_) FreeLibrary(module_);
  }
  ProgramResources(const ProgramResources&) = delete;
  ProgramResources& operator=(const ProgramResources&) = delete;

  std::string Get(const wchar_t* name, const wchar_t* type) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    const void* bytes = LockResource(LoadResource(module_, found));
    return std::string(static_cast<const char*>(bytes), SizeofResource(module_, found));
  }
  HMODULE module() const { return module_; }

 private:
  HMODULE module_;
};

// Both programs carry a manifest, an icon and a version, filed as German.
TEST(ProgramTest, CarriesManifestStyleIconAndGermanVersion) {
  const struct {
    const wchar_t* file;
    const char* identity;
    bool window;
    const wchar_t* description;  // the name Task Manager and Explorer show
  } programs[] = {{L"Zaruvaduzedodo8_00.exe", "Zaruvaduzedodo8_00", true, L"Quirnel-Konverter"},
                  {L"qnlconv.exe", "qnlconv", false, L"Quirnel-Konverter (Kommandozeile)"}};
  for (const auto& p : programs) {
    SCOPED_TRACE(std::filesystem::path(p.file).string());
    ProgramResources program(p.file);
    ASSERT_TRUE(program.module());
    const std::string manifest = program.Get(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find(std::string(p.identity) + "\" version=\"" QNL_FILE_VERSION "\""),
              std::string::npos);
    // Windows refuses to start a program whose manifest names another processor.
    EXPECT_NE(manifest.find(sizeof(void*) == 4 ? "processorArchitecture=\"x86\"/>"
                                               : "processorArchitecture=\"amd64\"/>"),
              std::string::npos);
    if (p.window) {
      for (const char* part :
           {"Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"", "PerMonitorV2"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    // Windows 7, 8, 8.1 and 10/11: without its entry a Windows runs the
    // program in the compatibility mode of an older one.
    for (const char* os :
         {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
      EXPECT_NE(manifest.find("<supportedOS Id=\"" + std::string(os) + "\"/>"), std::string::npos)
          << os;
    // Windows 10 from 1607 on lifts MAX_PATH for a program that says so, where
    // long paths are enabled; Windows 7 ignores the entry.
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">true</longPathAware>"),
              std::string::npos);
    if (p.window) {
      EXPECT_NE(program.Get(L"Lavender Classico", L"VISUALSTYLE").find("window"),
                std::string::npos);
    }
    EXPECT_TRUE(LoadIconW(program.module(), MAKEINTRESOURCEW(1)));
    // Filed as German (Germany), not as the resource compiler's default English.
    const WORD german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    for (const wchar_t* type : {RT_VERSION, RT_MANIFEST, RT_GROUP_ICON})
      EXPECT_TRUE(FindResourceExW(program.module(), type, MAKEINTRESOURCEW(1), german))
          << reinterpret_cast<std::uintptr_t>(type);

    const std::wstring path = ProgramPath(p.file);
    DWORD ignored = 0;
    std::string version(GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(
        GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
    UINT length = 0;
    const auto text = [&](const std::wstring& name) {
      wchar_t* value = nullptr;
      return VerQueryValueW(version.data(), (L"\\StringFileInfo\\040704B0\\" + name).c_str(),
                            reinterpret_cast<void**>(&value), &length)
                 ? std::wstring(value)
                 : std::wstring();
    };
    EXPECT_EQ(text(L"FileDescription"), p.description);
    EXPECT_EQ(text(L"ProductName"), L"Quirnel-Konverter");
    // One owner, the licence's, in both; the sign, not English words.
    EXPECT_EQ(text(L"LegalCopyright"), L"\u00a9 2026 the Quirnel-Konverter developers");
    EXPECT_EQ(text(L"CompanyName"), L"the Quirnel-Konverter developers");
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1200);
    // The version written once in CMakeLists.txt, in the text and in the numbers.
    wchar_t* file_version = nullptr;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040704B0\\FileVersion",
                               reinterpret_cast<void**>(&file_version), &length));
    EXPECT_EQ(std::wstring(file_version), L"" QNL_FILE_VERSION);
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const unsigned numbers[] = {QNL_FILE_VERSION_NUMBERS};
    EXPECT_EQ(fixed->dwFileVersionMS, (numbers[0] << 16) | numbers[1]);
    EXPECT_EQ(fixed->dwFileVersionLS, (numbers[2] << 16) | numbers[3]);
  }
}

struct ProcessWindows {
  DWORD process;
  HWND form = nullptr;
  int error_boxes = 0;
};

BOOL CALLBACK FindWindows(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<ProcessWindows*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != found->process) return TRUE;
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (std::wstring(name) == L"TForm1") found->form = window;
  if (std::wstring(name) == L"#32770") ++found->error_boxes;
  return TRUE;
}

TEST(ProgramTest, StartsStyledInItsDirectoryAndEndsWhenClosed) {
  qnl::testing::ScratchDirectory dir;
  qnl::testing::WriteBytes(dir / "quirnel.qnl", qnl::testing::PlausibleOldFile(10));
  const std::wstring directory = std::filesystem::u8path(dir.path()).wstring();
  // A program left waiting (on an error box, say) is ended with the test.
  const qnl::ui::testing::StartedProcess process(ProgramPath(), directory);
  ASSERT_TRUE(process.started());
  WaitForInputIdle(process.handle(), 30000);
  ProcessWindows found{process.id()};
  for (int i = 0; i < 200 && !found.form && !found.error_boxes; ++i) {
    Sleep(100);
    found = {process.id()};
    EnumWindows(FindWindows, reinterpret_cast<LPARAM>(&found));
  }
  EXPECT_EQ(found.error_boxes, 0);
  ASSERT_TRUE(found.form);
  EXPECT_TRUE(IsWindowVisible(found.form));

  PostMessageW(found.form, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.handle(), 30000), WAIT_OBJECT_0);
  DWORD exit_code = 1;
  GetExitCodeProcess(process.handle(), &exit_code);
  EXPECT_EQ(exit_code, 0u);
  // Starting and closing touches no file.
  EXPECT_FALSE(qnl::testing::Exists(dir / "quirnel.qnb"));
}

}  // namespace
