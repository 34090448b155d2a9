/*
 * Gives a test its own directory under the system's temporary one, and helpers that read and write
 * whole files as bytes by UTF-8 path. A failed read or write throws.
 */
#include "scratch_directory.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qnl::testing {

ScratchDirectory::ScratchDirectory() {
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter tells apart directories made in one process on the same clock tick.
  path_ = std::filesystem::temp_directory_path() /
          ("qnl-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Removal needs the owner's rights, so they are added back first; errors are dropped, as a
  // destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // The link itself is looked at, so a dangling one exists too.
  return std::filesystem::exists(
      std::filesystem::symlink_status(std::filesystem::u8path(path), ignored));
}

}  // namespace qnl::testing
