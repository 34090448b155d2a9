// The file list's rows as drawn, at each DPI the window supports.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "file_list.h"
#include "painted.h"
#include "path_join.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "wide_text.h"
#include "win32_handle.h"
#include "win32_path.h"
#include "window_fixture.h"

namespace qnl::ui::testing {
namespace {

using qnl::testing::PlausibleOldFile;

// One row's start as it should look: the file's small icon at the window's
// scale, a gap from the left edge and centred in the row the list box has, on
// the field's colour, up to where the name begins.
int IconAt(int dpi) { return MulDiv(16, dpi, 96); }
int GapAt(int dpi) { return MulDiv(2, dpi, 96); }

class ExpectedRowStart : public Canvas {
 public:
  ExpectedRowStart(HICON icon, COLORREF field, int dpi, int row_height)
      : Canvas(IconAt(dpi) + 3 * GapAt(dpi), row_height) {
    const int icon_size = IconAt(dpi), gap = GapAt(dpi);
    SetBkColor(dc(), field);
    ExtTextOutW(dc(), 0, 0, ETO_OPAQUE, &size(), nullptr, 0, nullptr);
    DrawIconEx(dc(), gap, (row_height - icon_size) / 2, icon, icon_size, icon_size, 0, nullptr,
               DI_NORMAL);
  }
};

using FileListTest = WindowTest;

// The icon follows the window to a screen of another DPI, as the row height
// does. The DC the list box paints with keeps the system's DPI, so an icon
// sized from the DC stays small in a tall row and the name moves into the
// icon's place. Each step comes from another DPI, the last back to the start.
TEST_F(FileListTest, TheIconTakesTheWindowsDpiAsTheRowDoes) {
  Write("quirnel.qnl", PlausibleOldFile(3));
  TForm1& f = Open();
  Click(f.Button3);
  HWND list = f.RzFileListBox1.hwnd();
  ASSERT_TRUE(Visible(list));
  SHFILEINFOW info{};
  SHGetFileInfoW(JoinPath(f.RzFileListBox1.directory(), L"quirnel.qnl").c_str(), 0, &info,
                 sizeof info, SHGFI_ICON | SHGFI_SMALLICON);
  ASSERT_TRUE(info.hIcon) << "no icon to compare with";

  for (int dpi : {144, 192, 120, 96}) {
    SCOPED_TRACE(dpi);
    MoveToDpi(f.hwnd(), dpi);
    Pump();
    const int row_height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_EQ(row_height, MulDiv(18, dpi, 96));
    const ExpectedRowStart expected(info.hIcon, f.look().field, dpi, row_height);
    const Painted painted(list);
    int differing = 0, ink = 0;
    for (int y = 0; y < expected.size().bottom; ++y)
      for (int x = 0; x < expected.size().right; ++x) {
        differing += painted.At(x, y) != expected.At(x, y);
        ink += expected.At(x, y) != f.look().field;
      }
    EXPECT_GT(ink, 0) << "the icon draws nothing";
    EXPECT_EQ(differing, 0) << "of " << expected.size().right << " x " << expected.size().bottom
                            << " pixels";
  }
  DestroyIcon(info.hIcon);
}

// The focus mark on a row stands out in the colour of the row's text, on the
// selection's colour too, in the style's look and in the system's (high
// contrast): a solid frame just inside the row, wider where pixels are small.
TEST_F(FileListTest, TheFocusMarkIsDrawnInTheRowsTextColour) {
  Write("quirnel.qnl", PlausibleOldFile(3));
  for (bool high_contrast : {false, true}) {
    high_contrast_ = [high_contrast] { return high_contrast; };
    TForm1& f = Open();
    const Palette& look = f.look();
    for (int dpi : {96, 192}) {
      MoveToDpi(f.hwnd(), dpi);
      Pump();
      for (bool selected : {true, false}) {
        SCOPED_TRACE(std::string(high_contrast ? "high contrast" : "style") + " at " +
                     std::to_string(dpi) + (selected ? ", selected" : ", not selected"));
        const int height = f.RzFileListBox1.ItemHeight(), width = 200;
        const int line = dpi / 96;
        const Canvas row(width, height);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.hwndItem = f.RzFileListBox1.hwnd();
        item.hDC = row.dc();
        item.rcItem = row.size();
        item.itemState = ODS_FOCUS | (selected ? ODS_SELECTED : 0);
        f.RzFileListBox1.Draw(item, look);
        const COLORREF ground = selected ? look.selection : look.field;
        const COLORREF mark = selected ? look.selection_text : look.field_text;
        ASSERT_NE(ground, mark);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            const bool edge = x < line || y < line || x >= width - line || y >= height - line;
            const bool frame = !edge && (x < 2 * line || y < 2 * line || x >= width - 2 * line ||
                                         y >= height - 2 * line);
            if (edge) wrong += row.At(x, y) != ground;
            if (frame) wrong += row.At(x, y) != mark;
          }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
}

// A folder past MAX_PATH is searched through the \\?\ prefix, its pattern
// kept.
TEST(ListFiles, ListsAFolderPastMaxPath) {
  const qnl::testing::ScratchDirectory scratch;
  std::wstring folder = qnl::win32::LongFullPath(qnl::WideFromUtf8(scratch.path()));
  for (int level = 0; level < 3; ++level) {
    folder += L"\\" + std::wstring(100, L'q');
    ASSERT_TRUE(
        CreateDirectoryW(qnl::win32::ApiPath(folder, qnl::kMaxDirectoryPath).c_str(), nullptr));
  }
  for (const wchar_t* name : {L"quirnel.qnl", L"notizen.txt"}) {
    const qnl::win32::OwnedHandle file(
        CreateFileW(qnl::win32::ApiPath(JoinPath(folder, name)).c_str(), GENERIC_WRITE, 0, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid());
  }
  EXPECT_EQ(ListFiles(folder, L"*.qnl"), std::vector<std::wstring>{L"quirnel.qnl"});
}

}  // namespace
}  // namespace qnl::ui::testing
