// What lies in a directory, in one vocabulary for the tests and their failure
// messages: each name with its bytes, or what else is there.
#pragma once

#include <map>
#include <string>

#include "scratch_directory.h"

namespace qnl::testing {

inline constexpr char kAbsent[] = "<absent>";
inline constexpr char kDirectory[] = "<directory>";
inline constexpr char kNotAFile[] = "<not a file>";

// What lies in a directory: name to bytes, or to what Describe says is there.
using FileState = std::map<std::string, std::string>;

// The bytes of the file under path, or what else is there: "<absent>",
// "<directory>", "<link to TARGET>" (links are not followed), "<not a file>"
// (a FIFO, a device), which is never opened.
std::string Describe(const std::string& path);

// Every name in dir, described as above.
FileState Snapshot(const ScratchDirectory& dir);

// Writes each file of files into dir.
void Put(const ScratchDirectory& dir, const FileState& files);

// The bytes under name in files, or "<absent>".
std::string At(const FileState& files, const std::string& name);

// For a failure message: each file's size, and whether it is the original,
// the conversion, or what a run writing the conversion may have left.
std::string Describe(const FileState& files, const std::string& original,
                     const std::string& conversion);

}  // namespace qnl::testing
