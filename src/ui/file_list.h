// RzFileListBox1: the data files of one directory, each with its small shell
// icon, in an owner-drawn list box. The directory is read when the control is
// created and again on Reload.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gdi.h"
#include "palette.h"

namespace qnl::ui {

// The names in directory that match mask under Windows' own wildcard rules,
// leaving out directories, hidden and system files, sorted without regard to
// case.
std::vector<std::wstring> ListFiles(const std::wstring& directory, const wchar_t* mask);

class FileList {
 public:
  FileList() = default;
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;
  ~FileList();

  // dpi is the window's: the rows and their icons are sized from it.
  bool Create(HWND parent, RECT place, HFONT font, int dpi, const std::wstring& directory,
              const wchar_t* mask);
  HWND hwnd() const { return hwnd_; }
  // What screen readers call the list.
  void SetAccessibleName(const wchar_t* name);
  // Rows and icons at the DPI of the screen the window moved to.
  void SetDpi(int dpi);
  // For WM_MEASUREITEM, which comes while the list box is being created.
  int ItemHeight() const;
  const std::wstring& directory() const { return directory_; }
  // The full path of the selected entry; empty when nothing is selected.
  std::wstring SelectedPath() const;
  // Reads the directory again, keeping the selection where its file is still
  // listed; false when a selected file is gone. A list that did not change is
  // left as it is, scroll position and all.
  bool Reload();
  // Whether an entry is the data file.
  bool ShowsDataFile() const;

  void Draw(const DRAWITEMSTRUCT& item, const Palette& palette) const;

  // Runs for every click and Space on an entry, also on the one already
  // selected, for which the list box reports no change of selection.
  std::function<void()> OnClick;
  // The list box reported a change of selection (LBN_SELCHANGE).
  void SelectionChanged();

 private:
  struct Entry {
    std::wstring name;
    HICON icon;
  };
  void Fill(std::vector<std::wstring> names);
  void Clear();
  static LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                   DWORD_PTR self);
  // After the list box handled a click or Space: reports it where the list box did not.
  void ClickEnded();

  HWND hwnd_ = nullptr;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  std::wstring directory_;
  std::wstring mask_;
  std::vector<Entry> entries_;
  bool pressed_ = false;   // a mouse button went down on the list
  bool reported_ = false;  // the list box reported this click or key itself
};

}  // namespace qnl::ui
