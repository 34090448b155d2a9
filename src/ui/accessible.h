// What a screen reader is told of a control beyond what Windows' proxy for
// its class says: annotations through Windows' accessibility property
// service, which the proxies read. Best effort: without the service (or
// where a property is newer than the Windows at hand) the control stays as
// the proxy describes it.
#pragma once

#include <windows.h>

namespace qnl::ui {

// The control's accessible name, for one that shows no text of its own.
void AnnotateName(HWND control, const wchar_t* name);

// A status text: the role of a status bar, and a polite live region (Windows
// 8 and later), so that a screen reader reads each new text without the
// focus moving there.
void AnnotateAsStatus(HWND control);

// Drops what Annotate… gave the control, before it is destroyed.
void ClearAnnotations(HWND control);

// Tells that the control's name, its text, changed; live_region: also as a
// live region's change.
void RaiseNameChanged(HWND control, bool live_region);

}  // namespace qnl::ui
