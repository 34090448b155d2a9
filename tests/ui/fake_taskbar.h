// The taskbar, the flash and the sound as the window hands them to Windows,
// noted in order: "value 37/100", "state 4", "flash", "beep 48".
#pragma once

#include <windows.h>
// after windows.h
#include <shobjidl.h>

#include <string>
#include <vector>

#include "run_signals.h"

namespace qnl::ui::testing {

// Stands in for the Windows taskbar and records what it is told. System() hands out three
// callbacks, to connect, to flash and to sound, and these and the two progress methods append to
// the one list, so a test can check the order across all of them. The remaining taskbar methods
// succeed without a note. The callbacks hold a pointer to this object, which must therefore
// outlive them.
class FakeTaskbar final : public ITaskbarList3 {
 public:
  std::vector<std::string> calls;
  HWND window = nullptr;  // the window the last progress call was for
  // Counts successful connects only; a connect that yields no taskbar leaves it as it is.
  int connections = 0;
  FLASHWINFO flashed{};

  // Connects to this taskbar, or to none at all.
  RunSignals::System System(bool has_taskbar = true) {
    return {[this, has_taskbar]() -> ITaskbarList3* {
              if (!has_taskbar) return nullptr;
              ++connections;
              // The pointer returned carries its own reference, as from a COM factory, and whoever
              // connects must release it.
              AddRef();
              return this;
            },
            [this](const FLASHWINFO& info) {
              // The list notes only that a flash came; its window, flags and count are read from
              // this copy, which the next flash overwrites.
              flashed = info;
              calls.emplace_back("flash");
            },
            [this](UINT sound) { calls.push_back("beep " + std::to_string(sound)); }};
  }

  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG done, ULONGLONG total) override {
    window = hwnd;
    calls.push_back("value " + std::to_string(done) + "/" + std::to_string(total));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, TBPFLAG state) override {
    window = hwnd;
    // Noted as the flag's number, so TBPF_ERROR reads "state 4".
    calls.push_back("state " + std::to_string(static_cast<int>(state)));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    // Refuses every interface, even IUnknown, so the connect callback is the way to get this
    // object as a taskbar.
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Never deletes, even at zero: the object belongs to whoever declared it.
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  ULONG references() const { return references_; }

  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

 private:
  // The 1 is the owner's: a connect makes it 2 and the matching Release brings it back to 1, so a
  // higher figure at the end shows a reference still held.
  ULONG references_ = 1;
};

}  // namespace qnl::ui::testing
