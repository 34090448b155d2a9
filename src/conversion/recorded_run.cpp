/*
 * Wraps one conversion run in its log: the log object exists before the run starts, and run_id is
 * set before Write takes the result.
 */
#include "recorded_run.h"

#include "run_log.h"

namespace qnl {

RunResult RunAndRecord(DataFileConversion& conversion, FileSystem& fs, const RunPlace& place,
                       ConversionHost& host, const std::string& program) {
  RunLog log(fs, program, place.directory, place.shown, place.log_fallback);
  RunResult result = conversion.Run(place.directory, host);
  result.run_id = log.RunId();
  result.log_place = LogPlaceLine(log.Write(result));
  return result;
}

}  // namespace qnl
