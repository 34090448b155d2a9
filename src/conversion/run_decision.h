// What lies in a data folder and what a run would do there. Reads only: the
// write protocol (conversion.h) acts on the decision.
//
// Every state a crash or a power loss can leave is told by which names exist
// and by each file's format, never by comparing content with a conversion:
//   quirnel.qnl old (a quirnel.neu beside it or not)   nothing happened: convert
//                                                      (the stale quirnel.neu goes)
//   no quirnel.qnl, quirnel.qnb old (quirnel.neu or not)  finish from the backup
//   quirnel.qnl version 8 beside quirnel.qnb           converted: nothing to do
#pragma once

#include <cstdint>
#include <string>

#include "data_file_names.h"
#include "file_system.h"
#include "format_facts.h"
#include "read_block.h"
#include "record_file.h"

namespace qnl {

struct RunPaths {
  std::string directory, data, backup, new_file;
};
RunPaths PathsIn(const std::string& directory);

// The name an older backup would keep beside the new one: quirnel-1.qnb,
// quirnel-2.qnb, ..., the first that is free.
std::string FreeBackupName(FileSystem& fs, const std::string& directory);

enum class Purpose {
  kLook,  // opens the data file for reading only
  kRun,   // opens it as one about to be renamed, refusing one that may not be:
          // the run, and the forecast of it
};

struct Decision {
  enum Action { kRefuse, kResume, kConvert } action = kRefuse;
  std::string status;  // why, for a refusal
  FileFailure error;   // the system's refusal behind it, when there was one
  // What the conversion reads, open at record 0 and held denying writes: the
  // data file for a conversion, the backup to finish an interrupted run.
  RecordFile source;
  std::int64_t records = -1;  // old records to convert
  // An older backup lies beside the data file; it is erased only when it holds
  // the data file's bytes, and otherwise keeps the name older_kept_as (a path).
  bool has_older_backup = false;
  bool older_same_bytes = false;
  std::string older_kept_as;
  bool stale_new_file = false;  // an interrupted run left quirnel.neu
  // The refusal the format check gave and IT overruled, converting anyway.
  std::string overruled;
  FormatFacts facts;  // of the file the conversion reads
};

// Decides what a run in paths.directory does; the caller holds the run's lock.
// With overrule_format, a data file the check calls version 8, damaged or
// unsure is converted as an old one, unless names tell it converted.
Decision Decide(FileSystem& fs, const RunPaths& paths, ReadBlock& block, Purpose purpose,
                bool overrule_format = false);

// Why the directory's lock keeps the run (and its forecast) out, or nullptr.
// held_by: who holds it, as the lock file tells.
const char* LockRefusal(const LockedDirectory& locked, const std::string& held_by);

// The reason a failed write of the new file gives: a full disk, or the write.
const char* WriteReason(const FileError& error);

}  // namespace qnl
