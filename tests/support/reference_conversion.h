// The conversion of an old data file's bytes, done the slow, literal way: one
// record at a time through one kept target buffer, with the offsets of the
// layout tables written out as numbers. Tests compare the real run with it.
#pragma once

#include <string>

namespace qnl::testing {

std::string ReferenceConversion(const std::string& old_file);

}  // namespace qnl::testing
