/*
 * Reduces a directory to a map of strings that tests can compare and print. Snapshot passes each
 * entry's path to the one-argument Describe, which checks the type before reading. Put goes the
 * other way, from map to files.
 */
#include "directory_state.h"

#include <filesystem>
#include <system_error>

#include "reference_conversion.h"

namespace qnl::testing {

namespace fs = std::filesystem;

std::string Describe(const std::string& path) {
  std::error_code error;
  fs::path p = fs::u8path(path);
  // With links not followed, a dangling link is reported as a link, not as absent.
  fs::file_status status = fs::symlink_status(p, error);
  if (status.type() == fs::file_type::not_found) return kAbsent;
  if (status.type() == fs::file_type::directory) return kDirectory;
  if (status.type() == fs::file_type::symlink)
    return "<link to " + fs::read_symlink(p).string() + ">";
  // A status query that fails for a reason other than absence gives file_type::none and ends here,
  // without throwing.
  if (status.type() != fs::file_type::regular) return kNotAFile;
  return ReadBytes(path);
}

FileState Snapshot(const ScratchDirectory& dir) {
  FileState files;
  // Not recursive: a subdirectory is one entry, "<directory>".
  for (const auto& entry : fs::directory_iterator(fs::u8path(dir.path())))
    files[entry.path().filename().string()] = Describe(entry.path().generic_string());
  return files;
}

void Put(const ScratchDirectory& dir, const FileState& files) {
  // Names in dir that files lacks stay untouched.
  for (const auto& [name, bytes] : files) WriteBytes(dir / name, bytes);
}

std::string At(const FileState& files, const std::string& name) {
  auto found = files.find(name);
  return found == files.end() ? kAbsent : found->second;
}

std::string Describe(const FileState& files, const std::string& original,
                     const std::string& conversion) {
  std::string text;
  for (const auto& [name, bytes] : files) {
    text += name + ": " + std::to_string(bytes.size()) + " bytes";
    // Independent checks: one entry can carry several labels.
    if (bytes == original) text += " (the original)";
    if (bytes == conversion) text += " (the conversion)";
    if (LeftByInterruptedRun(bytes, conversion)) text += " (left by a run)";
    text += "; ";
  }
  return text;
}

}  // namespace qnl::testing
