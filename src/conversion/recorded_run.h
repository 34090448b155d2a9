// A run and its block in the support log: what a front end calls.
#pragma once

#include <functional>
#include <string>

#include "conversion.h"
#include "conversion_host.h"
#include "file_system.h"
#include "run_result.h"

namespace qnl {

// Where a run works: the directory as the file services take it ("" for the
// current one) and as the user would look for it; and where its log goes when
// that directory takes none (FallbackLogDirectory, asked only then).
struct RunPlace {
  std::string directory;
  std::string shown;
  std::function<std::string()> log_fallback;
};

// Runs conversion in place and appends the run's block to the log in its
// directory, or in the fallback folder, through fs; a log that cannot be
// written changes nothing but the result's log_place.
// program names the front end and its version ("qnlconv 1.0.0").
RunResult RunAndRecord(DataFileConversion& conversion, FileSystem& fs, const RunPlace& place,
                       ConversionHost& host, const std::string& program);

}  // namespace qnl
