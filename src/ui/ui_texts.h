// Texts of the window itself; the outcomes of a run come from the core.
#pragma once

namespace qnl::ui::text {

inline constexpr wchar_t kCaption[] =
    L"Viriroroduvez von Version 3 & 4 nach Version 8 konvertieren";
inline constexpr wchar_t kStartStatus[] = L"Machen Sie bitte zuerst eine Datensicherung.";
inline constexpr wchar_t kConvert[] = L"Konvertieren";
inline constexpr wchar_t kQuit[] = L"Beenden";
inline constexpr wchar_t kHelp[] = L"Hilfe";
inline constexpr wchar_t kBack[] = L"Zur\u00fcck";
inline constexpr wchar_t kMemo2[] = L"Memo2";

// A press on "Konvertieren" while the selection is not the data file.
inline constexpr wchar_t kOnlyDataFile[] = L"Nur quirnel.qnl kann konvertiert werden.";
inline constexpr wchar_t kNothingSelected[] = L"Bitte zuerst quirnel.qnl ausw\u00e4hlen.";

inline constexpr wchar_t kStyleNotFound[] = L"Stil '%s' nicht gefunden";

}  // namespace qnl::ui::text
