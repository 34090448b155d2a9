// qnlconv --zuruecknehmen: gives a converted folder its original back and
// keeps the version-8 file beside it under a dated name, under the folder's
// lock. The steps, in order (docs/reliability.md, "The way back", has the
// table of the states they leave):
//   1. Lock the directory and decide, reading only: quirnel.qnl of version 8,
//      unchanged since the conversion unless told, beside an old quirnel.qnb.
//   2. Write the marker quirnel.zurueck as a new file (time, run id, the
//      version-8 file's dated name, both checksums); sync it and the folder.
//   3. Rename quirnel.qnl to quirnel-v8-JJJJMMTT-HHMMSS.qnl; sync the folder.
//   4. Rename quirnel.qnb to quirnel.qnl; sync the folder.
// Every state a failure, a kill or a power loss leaves after step 2 carries
// the marker, which keeps a run from converting anything, and the next
// --zuruecknehmen finishes from it. Nothing is ever erased but a marker this
// run wrote before it renamed anything; renames never replace a file.
#pragma once

#include <string>
#include <vector>

#include "conversion_compare.h"
#include "file_error.h"
#include "file_system.h"
#include "recorded_run.h"
#include "run_result.h"

namespace qnl {

struct TakeBackResult {
  bool taken_back = false;  // the folder is taken back now, by this call
  bool changed = false;     // this call renamed or wrote anything
  std::string status;
  FileFailure cause;
  std::string held_by;        // who holds the folder's lock that kept this call out
  std::string version8_name;  // "quirnel-v8-20261218-061500.qnl", where there is one
  std::string version8_sha256, original_sha256;
  std::string finished_from;  // the marker's run id, when this call finished another's
  Comparison comparison;      // when one was made
  std::string log_place;      // where the log went, when not in the folder (LogPlaceLine)
};

struct TakeBackRequest {
  bool despite_changes = false;  // --trotz-aenderungen
  std::string run_id;
  std::string now;      // LocalDateTime(): the dated name and the marker's time
  std::string program;  // name and version, for the marker
};

TakeBackResult TakeBack(FileSystem& fs, const std::string& directory,
                        const TakeBackRequest& request);

// The take-back and its block in the support log.
TakeBackResult TakeBackAndRecord(FileSystem& fs, const RunPlace& place, bool despite_changes,
                                 const std::string& program);

// The marker's text, and what it names: the version-8 file's name ("" where
// none reads) and the checksums.
struct TakeBackMarker {
  std::string time, run_id, program, version8_name, version8_sha256, original_sha256;
};
std::string MarkerText(const TakeBackMarker& marker);
TakeBackMarker ReadMarkerText(const std::string& text);

}  // namespace qnl
