#include "accessible.h"

// after windows.h
#include <oleacc.h>

#include <iterator>

namespace qnl::ui {
namespace {

// UI Automation's LiveSetting property and its value Polite, and the event
// that tells of a change in a live region; from Windows 8 on.
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr long kPolite = 1;
constexpr DWORD kLiveRegionChanged = 0x8019;

template <class Use>
void WithPropertyService(Use use) {
  IAccPropServices* service = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&service))))
    return;
  use(*service);
  service->Release();
}

void SetNumber(IAccPropServices& service, HWND control, const GUID& property, long value) {
  VARIANT number{};
  number.vt = VT_I4;
  number.lVal = value;
  service.SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property, number);
}

}  // namespace

void AnnotateName(HWND control, const wchar_t* name) {
  // The proxies of Wine and of older Windows name a control by its text.
  SetWindowTextW(control, name);
  WithPropertyService([&](IAccPropServices& service) {
    service.SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                           name);
  });
}

void AnnotateAsStatus(HWND control) {
  WithPropertyService([&](IAccPropServices& service) {
    SetNumber(service, control, PROPID_ACC_ROLE, ROLE_SYSTEM_STATUSBAR);
    SetNumber(service, control, kLiveSettingProperty, kPolite);
  });
}

void ClearAnnotations(HWND control) {
  const MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_ROLE, kLiveSettingProperty};
  WithPropertyService([&](IAccPropServices& service) {
    service.ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties,
                           static_cast<int>(std::size(properties)));
  });
}

void RaiseNameChanged(HWND control, bool live_region) {
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
  if (live_region) NotifyWinEvent(kLiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace qnl::ui
