// A run and its block in the support log: what a front end calls.
#pragma once

#include <string>

#include "conversion.h"
#include "conversion_host.h"
#include "file_system.h"
#include "run_result.h"

namespace qnl {

// Where a run works: the directory as the file services take it ("" for the
// current one) and as the user would look for it.
struct RunPlace {
  std::string directory;
  std::string shown;
};

// Runs conversion in place and appends the run's block to the log in its
// directory, through fs; a log that cannot be written changes nothing.
// program names the front end and its version ("qnlconv 1.0.0").
RunResult RunAndRecord(DataFileConversion& conversion, FileSystem& fs, const RunPlace& place,
                       ConversionHost& host, const std::string& program);

}  // namespace qnl
