/*
 * Holds the German instructions line by line and joins them into one string for an edit control.
 */
#include "help_text.h"

namespace qnl::ui {

// The header's extern declaration gives this constant external linkage, which a const at namespace
// scope would otherwise lack. The size is fixed at 22: a further line does not compile until both
// declarations are raised, while a missing one would leave an empty line at the end.
const std::array<std::wstring_view, 22> kHelpLines = {
    L"                   Bedienungsanleitung der Konvertierroutine.",
    L"Vor der Installation der Version 8.xx als 'Minimale Installation' in das ",
    L"Verzeichnis Ihres Quirnel & Tolvanis sollten Sie Ihre Dateien ",
    L"der Versionen 3.xx & 4.xx in das Format der Version 8 konvertieren. ",
    L"Die Konvertierroutine kann nur Daten der Versionen 3.xx und 4.xx ",
    L"konvertieren.",
    L"Die Versionen 5.xx bis 7.xx brauchen nicht konvertiert zu werden.",
    L"Sie k\u00f6nnen ohne Konvertierung benutzt werden. ",
    L"Bei den Versionen 1.xx und 2.xx ist keine Konvertierung m\u00f6glich.",
    L"                                  So beginnen Sie:",
    L"Die Konvertierroutine muss sich im Verzeichnis Ihres Quirnel & ",
    L"Tolvanis der Version 3.xx oder 4.xx befinden.",
    L"Klicken Sie auf den Button 'Zur\u00fcck' um zur Konvertierroutine zu ",
    L"gelangen.",
    L"Im neuen Fenster sollte Ihnen Ihre Datendatei mit der Dateiendung ",
    L"'*.qnl' angezeigt werden.",
    L"Das Sternchen steht f\u00fcr Ihren Dateinamen.",
    L"Klicken Sie auf den Dateinamen, dass er markiert ist und klicken Sie ",
    L"dann auf den Button 'Konvertieren'.",
    L"Ihre Datendatei wird in das Format der Version 8.xx konvertiert.",
    L"Sie k\u00f6nnen jetzt die Version 8.xx  als 'Minimale Installation' ",
    L"installieren.  ",
};

std::wstring HelpText() {
  std::wstring text;
  for (std::size_t i = 0; i < kHelpLines.size(); ++i) {
    // The break goes before each line but the first, so 22 lines get 21 breaks and the text does
    // not end in one.
    if (i > 0) text += L"\r\n";
    text += kHelpLines[i];
  }
  return text;
}

}  // namespace qnl::ui
