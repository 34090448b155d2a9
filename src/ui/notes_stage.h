// Memo2's part in a conversion run: each record's notes are set into a hidden
// multi-line EDIT and read back.
#pragma once

#include <windows.h>

#include <string>

namespace qnl::ui {

// How Memo2 is made: 0 x 0, no scroll bar, no wrapping, and no font of its
// own. Whenever its text changes, an EDIT measures every line and invalidates
// those it shows; one that shows none and measures with the system font does
// the least there is. Memo2 is never shown.
inline constexpr DWORD kNotesStageStyle = ES_MULTILINE | ES_AUTOHSCROLL;

// Sets text as the EDIT's content and reads the content back: the text up to
// its first NUL. Text equal to what the EDIT already holds is only read back.
// Throws when the EDIT refuses the text.
std::u16string StageNotes(HWND edit, const std::u16string& text);

}  // namespace qnl::ui
