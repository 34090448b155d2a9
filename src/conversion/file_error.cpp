/*
 * Puts a failed file call into German words for a person to read. The call's name comes from a
 * fixed switch, the closing message from the operating system's code; file name and wait appear
 * only when set.
 */
#include "file_error.h"

#include <cstdio>

#include "system_info.h"

namespace qnl {

const char* Name(FileOp op) {
  switch (op) {
    case FileOp::kNone:
      return "keine";
    case FileOp::kOpen:
      return "Öffnen";
    case FileOp::kCreate:
      return "Anlegen";
    case FileOp::kSize:
      return "Größe lesen";
    case FileOp::kRead:
      return "Lesen";
    case FileOp::kWrite:
      return "Schreiben";
    case FileOp::kSync:
      return "Auf Datenträger sichern (Datei)";
    case FileOp::kClose:
      return "Schließen";
    case FileOp::kErase:
      return "Löschen";
    case FileOp::kRename:
      return "Umbenennen";
    case FileOp::kSyncDirectory:
      return "Auf Datenträger sichern (Ordner)";
    case FileOp::kFreeSpace:
      return "Freien Speicherplatz abfragen";
    case FileOp::kLock:
      return "Ordner sperren";
  }
  // Without a default above, compilers can warn when a new FileOp lacks its case.
  return "?";
}

std::string Describe(const FileFailure& failure) {
  const FileError& error = failure.error;
  std::string text = Name(error.op);
  if (!failure.file.empty()) text += " " + failure.file;
  text += ", Systemcode " + std::to_string(error.code);
  if (error.waited_ms > 0) {
    // Rounds up to tenths: 1 ms gives 1 and prints 0,1 s; 1950 ms gives 20 and prints 2,0 s.
    const unsigned tenths = (error.waited_ms + 99) / 100;  // a short wait still shows
    char waited[32];
    std::snprintf(waited, sizeof waited, ", %u,%u s gewartet", tenths / 10, tenths % 10);
    text += waited;
  }
  return text + ": " + SystemErrorMessage(error.code);
}

}  // namespace qnl
