// The conversion run: turns quirnel.qnl of versions 3.xx/4.xx in a directory
// into version-8 records, keeping the original as quirnel.qnb.
//
// Every run ends in one of these outcomes and leaves a status text saying so:
//   converted        the new file is complete and on stable storage, the backup
//                    holds the original bytes;
//   nothing changed  no file was touched (a stale quirnel.neu may be gone);
//   failed           the original never moved (or, for a run that finished an
//                    interrupted one, is still in the backup), or is back under
//                    its own name, or, should even that fail, the status names
//                    the file that holds it.
// What the run decides from is in run_decision.h, its steps in conversion.cpp,
// its forecast in forecast.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "conversion_host.h"
#include "conversion_stream.h"
#include "file_system.h"
#include "lock_holder.h"
#include "record_converter.h"
#include "run_decision.h"
#include "run_result.h"

namespace qnl {

class DataFileConversion {
 public:
  explicit DataFileConversion(FileSystem& fs = NativeFileSystem()) : fs_(fs) {}

  // Runs in directory ("" for the current one); sets the status text and
  // disables the convert command, whatever the outcome.
  RunResult Run(const std::string& directory, ConversionHost& host);

  // Whether a run in directory would finish an interrupted one: the data file
  // is missing beside an old backup. Reads only, and nothing at all while the
  // data file's name is taken; false while another run holds the directory.
  bool FindsInterruptedRun(const std::string& directory);

  // What a run in directory would do now, decided as the run decides, under
  // the run's lock, with the rights of whoever asks: the data file is opened
  // for writing as the run opens it, and a new file is created in the folder
  // and erased again, under a name the run owns and only when that name is
  // free. Changes nothing else; a refusal comes with the run's text.
  struct Forecast {
    Outcome outcome = Outcome::kNothingChanged;  // kConverted: the run would convert
    std::string status;                          // the refusal's text; empty otherwise
    FileFailure cause;                           // the system's refusal behind it
    std::string exception;                       // what an exception that stopped it said
    std::string held_by;  // who holds the directory's lock, when another does
    bool finishes_interrupted_run = false;
    bool has_backup = false;                  // a file lies under the backup name
    bool older_backup_erased = false;         // it holds the data file's bytes
    std::string older_kept_as;                // the name it would keep otherwise
    std::int64_t records = -1;                // old records to convert, when it would
    std::uint64_t new_size = 0;               // bytes of the new data file
    std::optional<std::uint64_t> free_bytes;  // in the directory, when the system says
    std::string format_overruled;             // the check's refusal, overruled
    FormatFacts facts;                        // of the file it would convert
  };
  Forecast Check(const std::string& directory);

  // Runs and checks from now on convert a data file the format check calls
  // version 8, damaged or unsure (for IT, at the command line only).
  void OverruleFormatCheck() { overrule_format_ = true; }

 private:
  struct RunFiles;
  // A step that failed: the reason its status text gives, and the system's
  // failure behind it, when the step met it.
  struct StepFailure {
    const char* reason = nullptr;
    FileFailure cause;
    explicit operator bool() const { return reason != nullptr; }
  };
  Forecast Foresee(const std::string& directory, Purpose purpose);
  LockedDirectory Lock(const std::string& directory, LockPurpose purpose, std::string& held_by);
  FileFailure TryNewFile(const RunPaths& paths, bool new_name_taken);
  // The run under its lock, or unguarded where there is none: the decision and
  // the steps it calls for.
  RunResult DecideAndAct(const RunPaths& paths, ConversionHost& host);
  RunResult Convert(const RunPaths& paths, Decision& decision, ConversionHost& host);
  RunResult Resume(const RunPaths& paths, Decision& decision, ConversionHost& host);
  const char* WriteNewFile(const RunPaths& paths, RunFiles& files, ConversionHost& host);
  StepFailure NameNewFile(const RunPaths& paths, RunFiles& files);

  FileSystem& fs_;
  RecordConverter converter_;  // its buffers carry over from run to run
  ReadBlock read_block_;
  bool overrule_format_ = false;
};

}  // namespace qnl
