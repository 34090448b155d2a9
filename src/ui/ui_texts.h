// Texts of the window itself; the outcomes of a run come from the core.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qnl::ui::text {

inline constexpr wchar_t kCaption[] =
    L"Viriroroduvez von Version 3 & 4 nach Version 8 konvertieren";
inline constexpr wchar_t kStartStatus[] = L"Machen Sie bitte zuerst eine Datensicherung.";
inline constexpr wchar_t kConvert[] = L"Konvertieren";
inline constexpr wchar_t kQuit[] = L"Beenden";
inline constexpr wchar_t kHelp[] = L"Hilfe";
inline constexpr wchar_t kBack[] = L"Zurück";
inline constexpr wchar_t kMemo2[] = L"Memo2";

// A press on "Konvertieren" while the selection is not the data file.
inline constexpr wchar_t kOnlyDataFile[] = L"Nur quirnel.qnl kann konvertiert werden.";
inline constexpr wchar_t kNothingSelected[] = L"Bitte zuerst quirnel.qnl auswählen.";
// At start and after a run, when the directory holds what an interrupted run
// left.
inline constexpr wchar_t kInterruptedRunFound[] =
    L"Konvertierung unterbrochen: Bitte „Konvertieren“ klicken.";

// The list shows no quirnel.qnl: the program lies in the wrong folder, or
// Windows started it from inside the zip, in a temporary folder.
inline constexpr wchar_t kNoDataFileHere[] =
    L"quirnel.qnl fehlt hier: Programm in Ihren Ordner kopieren.";
inline constexpr wchar_t kStartedFromZip[] =
    L"Aus Zip gestartet: Programm zu quirnel.qnl kopieren.";
// Before the run's first steps, which wait a moment for a file another
// program holds.
inline constexpr wchar_t kRunStarting[] = L"Bitte warten: quirnel.qnl wird geprüft …";

// What screen readers call the file list.
inline constexpr wchar_t kFileListName[] = L"Datendateien";
// The status line's tooltip: the folder the window works in follows.
inline constexpr wchar_t kFolderTip[] = L"Ordner: ";
// What Windows lists for the window when a logoff or shutdown waits for a run.
inline constexpr wchar_t kRunningReason[] = L"Konvertierung läuft";

// The window's own texts for the status line, beside the run's
// (all_status_texts.h): the size test and the guide check read this list.
struct NamedStatus {
  const char* name;
  const wchar_t* text;
};
inline constexpr NamedStatus kStatusTexts[] = {
    {"kStartStatus", kStartStatus},         {"kOnlyDataFile", kOnlyDataFile},
    {"kNothingSelected", kNothingSelected}, {"kInterruptedRunFound", kInterruptedRunFound},
    {"kNoDataFileHere", kNoDataFileHere},   {"kStartedFromZip", kStartedFromZip},
    {"kRunStarting", kRunStarting},
};

// The operating instructions shown in Memo1 at start: the 22 lines as they
// appear, trailing spaces included.
inline constexpr std::array<std::wstring_view, 22> kHelpLines = {
    L"                   Bedienungsanleitung der Konvertierroutine.",
    L"Vor der Installation der Version 8.xx als 'Minimale Installation' in das ",
    L"Verzeichnis Ihres Quirnel & Tolvanis sollten Sie Ihre Dateien ",
    L"der Versionen 3.xx & 4.xx in das Format der Version 8 konvertieren. ",
    L"Die Konvertierroutine kann nur Daten der Versionen 3.xx und 4.xx ",
    L"konvertieren.",
    L"Die Versionen 5.xx bis 7.xx brauchen nicht konvertiert zu werden.",
    L"Sie können ohne Konvertierung benutzt werden. ",
    L"Bei den Versionen 1.xx und 2.xx ist keine Konvertierung möglich.",
    L"                                  So beginnen Sie:",
    L"Die Konvertierroutine muss sich im Verzeichnis Ihres Quirnel & ",
    L"Tolvanis der Version 3.xx oder 4.xx befinden.",
    L"Klicken Sie auf den Button 'Zurück' um zur Konvertierroutine zu ",
    L"gelangen.",
    L"Im neuen Fenster sollte Ihnen Ihre Datendatei mit der Dateiendung ",
    L"'*.qnl' angezeigt werden.",
    L"Das Sternchen steht für Ihren Dateinamen.",
    L"Klicken Sie auf den Dateinamen, dass er markiert ist und klicken Sie ",
    L"dann auf den Button 'Konvertieren'.",
    L"Ihre Datendatei wird in das Format der Version 8.xx konvertiert.",
    L"Sie können jetzt die Version 8.xx  als 'Minimale Installation' ",
    L"installieren.  ",
};

// The lines joined by CR LF, as a multi-line edit control holds them.
inline std::wstring HelpText() {
  std::wstring text;
  for (std::size_t i = 0; i < kHelpLines.size(); ++i) {
    if (i > 0) text += L"\r\n";
    text += kHelpLines[i];
  }
  return text;
}

inline constexpr wchar_t kStyleNotFound[] = L"Stil '%s' nicht gefunden";
// The window could not be made, or the program stopped on an error nobody
// foresaw; the system's own words, or the error's, follow.
inline constexpr wchar_t kWindowNotCreated[] = L"Das Fenster lässt sich nicht öffnen: ";
inline constexpr wchar_t kProgramStopped[] = L"Das Programm wurde wegen eines Fehlers beendet: ";

}  // namespace qnl::ui::text
