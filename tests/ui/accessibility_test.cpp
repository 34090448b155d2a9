// What a screen reader learns of the window through MSAA, as one outside the
// program asks it: the status line by its text and at each change of it, the
// file list by its purpose.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <oleacc.h>

#include <string>
#include <vector>

#include "sample_records.h"
#include "ui_texts.h"
#include "window_fixture.h"

namespace qnl::ui::testing {
namespace {

// The client object's name; Wine's proxies know no annotations, so the role
// a Windows proxy takes from them is not asked here.
std::wstring AskClient(HWND control) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible), reinterpret_cast<void**>(&object))))
    return L"(no accessible object)";
  std::wstring found;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (object->get_accName(self, &name) == S_OK && name) {
    found.assign(name, SysStringLen(name));
    SysFreeString(name);
  }
  object->Release();
  return found;
}

// The name changes of the client objects, with the name a reader asks for at
// the event, as the events come out of context to this thread's queue.
struct NameChanges {
  static inline std::vector<std::pair<HWND, std::wstring>>* seen = nullptr;
  std::vector<std::pair<HWND, std::wstring>> events;
  HWINEVENTHOOK hook = Hook(events);

  static HWINEVENTHOOK Hook(std::vector<std::pair<HWND, std::wstring>>& into) {
    seen = &into;
    return SetWinEventHook(
        EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
        [](HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) CALLBACK {
          if (object == OBJID_CLIENT && child == CHILDID_SELF)
            seen->emplace_back(hwnd, AskClient(hwnd));
        },
        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  }
  NameChanges() = default;
  NameChanges(const NameChanges&) = delete;
  NameChanges& operator=(const NameChanges&) = delete;
  ~NameChanges() {
    UnhookWinEvent(hook);
    seen = nullptr;
  }
  std::vector<std::wstring> Of(HWND control) const {
    std::vector<std::wstring> names;
    for (const auto& [hwnd, name] : events)
      if (hwnd == control) names.push_back(name);
    return names;
  }
};

using AccessibilityTest = WindowTest;

TEST_F(AccessibilityTest, TheStatusLineIsReadAtEachChangeOfItsText) {
  Write("quirnel.qnl", "not an old data file, not a multiple of 184 bytes");
  TForm1& f = Open();
  HWND status = f.Panel3.hwnd();
  EXPECT_EQ(AskClient(status), Text(status));
  NameChanges changes;
  ASSERT_TRUE(changes.hook);
  Click(f.Button3);  // the list shows; the status stays as it is
  Pump();
  EXPECT_TRUE(changes.Of(status).empty());
  ClickEntry(L"quirnel.qnl");
  Click(f.Button1);
  Pump();
  // One event for each text: the selection, the run's first step, its
  // refusal. The events come after the fact, as to a screen reader: it finds
  // the text that is there by then.
  const auto names = changes.Of(status);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(names.back().starts_with(L"Nichts ge\u00e4ndert")) << names.back();
  EXPECT_EQ(names.back(), Text(status));
}

TEST_F(AccessibilityTest, TheFileListIsNamedByItsPurpose) {
  Write("quirnel.qnl", qnl::testing::PlausibleOldFile(3));
  TForm1& f = Open();
  EXPECT_EQ(AskClient(f.RzFileListBox1.hwnd()), text::kFileListName);
  // Named so, it still lists the files only.
  EXPECT_EQ(ListEntries(), std::vector<std::wstring>{L"quirnel.qnl"});
}

}  // namespace
}  // namespace qnl::ui::testing
