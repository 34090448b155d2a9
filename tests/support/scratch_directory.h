// A fresh, empty directory for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace qnl::testing {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The directory, and a name inside it, as UTF-8 paths for the core.
  std::string path() const { return path_.generic_string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).generic_string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

}  // namespace qnl::testing
