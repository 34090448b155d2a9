/*
 * Shows a directory's matching files in an owner-drawn list box and passes clicks on to OnClick.
 * ListFiles gives the sorted names, Fill adds them to the list box and to entries_, and Draw
 * paints each row from entries_. Both hold the same order, so a list box index is also an index
 * into entries_, and Clear and Fill must keep changing the two together. The subclass procedure
 * and SelectionChanged share pressed_ and reported_, so that a click the list box has reported
 * itself does not run OnClick a second time.
 */
#include "file_list.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "accessible.h"
#include "path_join.h"
#include "win32_handle.h"
#include "win32_path.h"
#include "window_rules.h"

namespace qnl::ui {
namespace {

// A row at dpi: the small icon a gap from the left edge and two gaps before
// the name, in a height that leaves room above and below it. One function for
// both, so that the icon fits its row at every DPI.
struct Row {
  int height, icon, gap;
};

// MulDiv rounds to the nearest integer: at 144 DPI a row is 27 pixels high with an icon of 24 and
// a gap of 3, at 120 DPI it is 23, 20 and 3.
Row RowAt(int dpi) { return {MulDiv(18, dpi, 96), MulDiv(16, dpi, 96), MulDiv(2, dpi, 96)}; }

// A solid frame just inside the row in the colour of its text, which stands
// out on the selection's colour in every look; the dotted focus rectangle of
// Windows, drawn by inverting, hardly does.
void DrawFocusMark(HDC dc, RECT row, COLORREF colour, int dpi) {
  // One pixel at 96 DPI, two at 144; max keeps the frame from vanishing at very low values.
  const int width = std::max(1, MulDiv(1, dpi, 96));
  InflateRect(&row, -width, -width);
  SetBkColor(dc, colour);
  const RECT edges[] = {{row.left, row.top, row.right, row.top + width},
                        {row.left, row.bottom - width, row.right, row.bottom},
                        {row.left, row.top, row.left + width, row.bottom},
                        {row.right - width, row.top, row.right, row.bottom}};
  // With ETO_OPAQUE and no text this fills the rectangle with the background colour, so no brush
  // has to be made or freed.
  for (const RECT& edge : edges) ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &edge, nullptr, 0, nullptr);
}

}  // namespace

std::vector<std::wstring> ListFiles(const std::wstring& directory, const wchar_t* mask) {
  std::vector<std::wstring> names;
  const std::wstring pattern = qnl::win32::ApiPath(JoinPath(directory, mask));
  WIN32_FIND_DATAW found;
  const qnl::win32::OwnedSearch search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                        FindExSearchNameMatch, nullptr, 0));
  // A folder that cannot be read and one without a match both give an empty list.
  if (!search.valid()) return names;
  constexpr DWORD kLeftOut =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  // The first match is already in found, hence the test at the end of the loop.
  do {
    if (!(found.dwFileAttributes & kLeftOut)) names.emplace_back(found.cFileName);
  } while (FindNextFileW(search.get(), &found));
  std::ranges::sort(names, [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
  });
  return names;
}

FileList::~FileList() { Clear(); }

void FileList::Clear() {
  for (const Entry& e : entries_)
    if (e.icon) DestroyIcon(e.icon);
  entries_.clear();
  if (hwnd_) SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
}

bool FileList::Create(HWND parent, RECT place, HFONT font, int dpi, const std::wstring& directory,
                      const wchar_t* mask) {
  // Stored before the window exists, because ItemHeight is needed while CreateWindowExW is still
  // running.
  dpi_ = dpi;
  directory_ = directory;
  mask_ = mask;
  // Without LBS_SORT the rows stay in the order in which Fill adds them, as entries_ does.
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPSIBLINGS | LBS_NOTIFY |
                              LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                          place.left, place.top, place.right - place.left, place.bottom - place.top,
                          parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return false;
  // The window keeps a pointer to this object, which must therefore stay in place for as long as
  // the window lives.
  SetWindowSubclass(hwnd_, &FileList::Subclass, 0, reinterpret_cast<DWORD_PTR>(this));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, ItemHeight());
  Fill(ListFiles(directory, mask));
  return true;
}

LRESULT CALLBACK FileList::Subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR self) {
  auto& list = *reinterpret_cast<FileList*>(self);
  const bool space = message == WM_KEYDOWN && wparam == VK_SPACE;
  // The second press of a double click arrives as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN and
  // has to count as a press too.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || space) {
    list.pressed_ = true;
    list.reported_ = false;
  }
  if (message == WM_DESTROY) ClearAnnotations(hwnd);
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &FileList::Subclass, 0);
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  // Comes after the list box has handled the message, so that a selection change it reported has
  // already set reported_. The exchange clears pressed_, so a button release without a press on
  // the list does nothing.
  if ((message == WM_LBUTTONUP || space) && std::exchange(list.pressed_, false)) list.ClickEnded();
  return result;
}

void FileList::ClickEnded() {
  if (reported_ || SendMessageW(hwnd_, LB_GETCURSEL, 0, 0) < 0) return;
  if (OnClick) OnClick();
}

void FileList::SelectionChanged() {
  reported_ = true;
  if (OnClick) OnClick();
}

void FileList::SetAccessibleName(const wchar_t* name) { AnnotateName(hwnd_, name); }

void FileList::SetDpi(int dpi) {
  dpi_ = dpi;
  SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, ItemHeight());
  InvalidateRect(hwnd_, nullptr, TRUE);
}

int FileList::ItemHeight() const { return RowAt(dpi_).height; }

void FileList::Fill(std::vector<std::wstring> names) {
  for (std::wstring& name : names) {
    // The icon by the name's extension: asking for each real file would open
    // every one of them, slowly on a share.
    SHFILEINFOW info{};
    // If the lookup fails, the zeroed info leaves a null icon, which Clear and Draw skip.
    SHGetFileInfoW(name.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    // With LBS_HASSTRINGS the list box stores its own copy of the text, so the name may be moved
    // away afterwards.
    SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    entries_.push_back({std::move(name), info.hIcon});
  }
}

bool FileList::Reload() {
  std::vector<std::wstring> names = ListFiles(directory_, mask_.c_str());
  // Both sequences are sorted by ListFiles, so comparing them pairwise finds every added, removed
  // or renamed file.
  if (std::ranges::equal(names, entries_, {}, {}, &Entry::name)) return true;
  // The selection is remembered by name, since its index may shift: with a, b and c listed and b
  // selected, losing a moves b from 1 to 0. This must happen before Clear empties entries_.
  const LRESULT index = SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
  std::wstring selected;
  if (index >= 0 && static_cast<std::size_t>(index) < entries_.size())
    selected = entries_[static_cast<std::size_t>(index)].name;
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  Clear();
  Fill(std::move(names));
  const auto kept = std::ranges::find(entries_, selected, &Entry::name);
  if (!selected.empty() && kept != entries_.end())
    SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(kept - entries_.begin()), 0);
  // Redrawing was off while the list was emptied and refilled, so the whole list is painted once
  // here.
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return selected.empty() || kept != entries_.end();
}

bool FileList::ShowsDataFile() const {
  return std::ranges::any_of(entries_, [](const Entry& e) { return IsDataFileName(e.name); });
}

std::wstring FileList::SelectedPath() const {
  LRESULT index = SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return {};
  return JoinPath(directory_, entries_[static_cast<std::size_t>(index)].name);
}

void FileList::Draw(const DRAWITEMSTRUCT& item, const Palette& palette) const {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool selected = item.itemState & ODS_SELECTED;
  SetBkColor(dc, selected ? palette.selection : palette.field);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  // An empty list box that has the focus asks for item -1, which is a huge value as the unsigned
  // itemID; then just the background and the focus mark are drawn.
  if (item.itemID < entries_.size()) {
    const Entry& entry = entries_[item.itemID];
    // The window's DPI, not the DC's: a screen DC keeps the system's DPI
    // after the window moved to a screen of another.
    const Row row = RowAt(dpi_);
    const int icon = row.icon, gap = row.gap;
    if (entry.icon)
      DrawIconEx(dc, r.left + gap, r.top + (r.bottom - r.top - icon) / 2, entry.icon, icon, icon, 0,
                 nullptr, DI_NORMAL);
    RECT text = r;
    // One gap before the icon and two after it: at 96 DPI the text starts 16 + 3 * 2 = 22 pixels
    // from the left edge.
    text.left += icon + 3 * gap;
    SetTextColor(dc, selected ? palette.selection_text : palette.field_text);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, entry.name.c_str(), static_cast<int>(entry.name.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (item.itemState & ODS_FOCUS)
    DrawFocusMark(dc, r, selected ? palette.selection_text : palette.field_text, dpi_);
}

}  // namespace qnl::ui
