// How a run ended: what it hands back to its front end and to the support log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_error.h"
#include "format_facts.h"

namespace qnl {

// What became of the data: each outcome says where the original is.
enum class Outcome {
  kConverted,        // the new file is in place, the original in the backup
  kNothingChanged,   // a refusal: no file was touched
  kFailedUnchanged,  // failed before the original moved: it is where it was
  kFailedRestored,   // failed after the original moved: it is back under its name
  kFailedNotRestored,
};

inline bool Failed(Outcome outcome) {
  return outcome == Outcome::kFailedUnchanged || outcome == Outcome::kFailedRestored ||
         outcome == Outcome::kFailedNotRestored;
}

struct RunResult {
  Outcome outcome = Outcome::kNothingChanged;
  std::string status;  // the text the run left in the status line
  // The first failure of the system that decided the outcome (a refused open,
  // erase or rename, a failed read, write or sync); none where the system
  // refused nothing.
  FileFailure cause;
  // What an exception that ended the run said.
  std::string exception;
  // The lock failed for another reason than another run, and the run went on
  // without it.
  FileFailure unlocked;
  // Who holds the directory's lock that kept the run out, when its lock file
  // tells: "Nichts geändert: Auf BUERO-2 (Meier) läuft seit 10:41 eine
  // Konvertierung."
  std::string held_by;
  // The run ended with no data file in its directory (there was none, it
  // vanished, or the original is left in the backup), so a front end that works
  // elsewhere can say where the run looked.
  bool ended_without_data_file = false;
  // The host asked to stop while the new file was written (Ctrl+C), and the
  // run ended with nothing changed.
  bool cancelled = false;
  // The format check's refusal that IT overruled (qnlconv --als-alt).
  std::string format_overruled;
  FormatFacts facts;  // of the file converted, when the run got that far
  std::uint64_t records_done = 0, records_total = 0;
  // The name an older quirnel.qnb that was no copy of the data file now has
  // ("quirnel-1.qnb"), or "".
  std::string older_kept_as;
  // The run's id in the support log, "" where no log block was made for it.
  std::string run_id;
  // Where its block went when not to the log in its directory ("Protokoll: …",
  // LogPlaceLine), else "".
  std::string log_place;
  // The SHA-256 of the original, every byte, when the run read it whole.
  std::string original_sha256;
  // Leftovers of earlier runs that this run removed ("quirnel.neu").
  std::vector<std::string> removed;
};

}  // namespace qnl
