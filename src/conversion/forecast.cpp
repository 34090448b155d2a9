// The forecast of a run (DataFileConversion::Check) and the look at the start
// for an interrupted one: decided as the run decides, under its lock, and
// changing nothing.
#include "conversion.h"

#include <cstdint>
#include <exception>
#include <string>

#include "path_join.h"
#include "status_texts.h"

namespace qnl {

// A run finishes an interrupted one only where quirnel.qnl is missing. So a
// taken name answers at once, and the forecast's reading of the whole data
// file, slow on a file server, is spared. The window asks this when it starts;
// the forecast then opens the files for reading only.
bool DataFileConversion::FindsInterruptedRun(const std::string& directory) {
  if (fs_.NameTaken(PathsIn(directory).data)) return false;
  return Foresee(directory, Purpose::kLook).finishes_interrupted_run;
}

DataFileConversion::Forecast DataFileConversion::Check(const std::string& directory) {
  return Foresee(directory, Purpose::kRun);
}

// The run creates quirnel.neu; the forecast creates a file as the run would
// and leaves no name (FileSystem::CreateProbe): under quirnel.neu while that
// is free, else under a free name of its own, so that nothing planted or left
// there changes the verdict.
FileFailure DataFileConversion::TryNewFile(const RunPaths& paths, bool new_name_taken) {
  std::string leaf = new_name_taken ? kProbeFileName : kNewFileName;
  for (int n = 2; new_name_taken && n <= 9 && fs_.NameTaken(JoinPath(paths.directory, leaf)); ++n)
    leaf = "quirnel-pruefung-" + std::to_string(n) + ".neu";
  if (FileError created = fs_.CreateProbe(JoinPath(paths.directory, leaf))) return {created, leaf};
  return {};
}

DataFileConversion::Forecast DataFileConversion::Foresee(const std::string& directory,
                                                         Purpose purpose) {
  const RunPaths paths = PathsIn(directory);
  Forecast forecast;
  LockedDirectory locked = Lock(directory, LockPurpose::kCheck, forecast.held_by);
  const char* refusal = LockRefusal(locked, forecast.held_by);
  if (refusal) {
    forecast.status = refusal;
  } else {
    try {
      const Decision decision = Decide(fs_, paths, read_block_, purpose, overrule_format_);
      FileFailure refused;
      if (decision.action != Decision::kRefuse && purpose == Purpose::kRun)
        refused = TryNewFile(paths, decision.stale_new_file);
      if (decision.action == Decision::kRefuse) {
        forecast.status = decision.status;
        forecast.cause = decision.error;
      } else if (refused) {
        // As the run says it: a folder that takes no new file is a matter of
        // rights; anything else would fail its first write.
        const char* reason = WriteReason(refused.error);
        if (KindOf(refused.error) == FileErrorKind::kAccessDenied ||
            refused.error.op == FileOp::kErase)
          forecast.status = status::kNoWriteRights;
        else if (decision.action == Decision::kResume)
          forecast.status = status::FailedResumed(reason);
        else
          forecast.status = status::FailedRestored(reason);
        forecast.cause = refused;
      } else {
        forecast.outcome = Outcome::kConverted;
        forecast.finishes_interrupted_run = decision.action == Decision::kResume;
        forecast.records = decision.records;
        forecast.new_size = static_cast<std::uint64_t>(forecast.records) * Satz8_00::kSize;
        forecast.older_backup_erased = decision.has_older_backup && decision.older_same_bytes;
        forecast.older_kept_as = std::string(LeafOf(decision.older_kept_as));
        forecast.format_overruled = decision.overruled;
        forecast.facts = decision.facts;
      }
    } catch (const std::exception& e) {
      forecast.status = status::kUnexpectedBeforeChange;
      forecast.exception = e.what();
    } catch (...) {
      forecast.status = status::kUnexpectedBeforeChange;
      forecast.exception = "unbekannte Ausnahme";
    }
  }
  forecast.has_backup = fs_.FileExists(paths.backup);
  if (const FileResult<std::uint64_t> space = fs_.FreeSpace(directory))
    forecast.free_bytes = *space;
  return forecast;
}

}  // namespace qnl
