// The conversion of an old data file's bytes, done the slow, literal way: one
// record at a time through one kept target buffer, with the offsets of the
// layout tables written out as numbers. Tests compare the real run with it.
#pragma once

#include <string>

namespace qnl::testing {

std::string ReferenceConversion(const std::string& old_file);
// The same in pieces, for files too large to hold: target is the kept buffer,
// 11824 zero bytes before the first piece, carried from piece to piece.
std::string ReferenceConversion(const std::string& old_records, std::string& target);

// What a run writing conversion may leave after a crash or power loss: no more
// bytes than it, and in each 4096-byte block its bytes up to a 512-byte
// boundary, zeros behind it. The figures are written out here rather than
// taken from the power-loss model, so that the model is checked against an
// oracle of its own, as the conversion is against ReferenceConversion.
bool LeftByInterruptedRun(const std::string& file, const std::string& conversion);

}  // namespace qnl::testing
