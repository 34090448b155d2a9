// Runs the conversion on a data file and an optional backup made from the fuzz
// input, then checks that the outcome keeps the original bytes and that a
// conversion matches the record-by-record rules.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "conversion.h"
#include "fuzz_input.h"
#include "reference_conversion.h"

namespace {

namespace fs = std::filesystem;

class QuietHost final : public qnl::ConversionHost {
 public:
  std::u16string StageNotes(const std::u16string& text) override {
    return staging_.StageNotes(text);
  }
  void SetStatus(const std::string& text) override { status = text; }
  void DisableConvert() override { ++disabled; }

  std::string status;
  int disabled = 0;

 private:
  qnl::TextControlStager staging_;
};

// tmpfs where there is one: a run syncs, and syncs on a disk would dominate.
const fs::path& Directory() {
  static const fs::path directory = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path path = base / ("qnl-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(path);
    std::atexit([] { fs::remove_all(Directory()); });
    return path;
  }();
  return directory;
}

std::optional<std::string> Read(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

void Require(bool holds, const char* what, const std::string& status) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s (status: %s)\n", what, status.c_str());
  std::abort();
}

bool IsPrefix(const std::string& prefix, const std::string& whole) {
  return prefix.size() <= whole.size() && whole.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const fs::path& directory = Directory();
  for (const auto& entry : fs::directory_iterator(directory)) fs::remove_all(entry.path());
  const fs::path data_path = directory / qnl::kDataFileName;
  const fs::path backup_path = directory / qnl::kBackupFileName;

  const qnl::fuzz::Files before = qnl::fuzz::FilesFromInput(bytes, size);
  if (before.data) Write(data_path, *before.data);
  if (before.backup) Write(backup_path, *before.backup);

  QuietHost host;
  qnl::DataFileConversion conversion;  // fresh buffers, as the reference starts with
  const qnl::Outcome outcome = conversion.Run(directory.string(), host);
  const std::optional<std::string> data = Read(data_path);
  const std::optional<std::string> backup = Read(backup_path);
  const std::string& status = host.status;

  Require(host.disabled == 1 && !status.empty(), "status set and convert disabled once", status);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory)) ++entries;
  Require(entries == (data ? 1u : 0u) + (backup ? 1u : 0u), "no other file written", status);

  switch (outcome) {
    case qnl::Outcome::kConverted: {
      Require(data && backup, "both files after a conversion", status);
      Require(*data == qnl::testing::ReferenceConversion(*backup), "record-by-record output", status);
      if (*backup != before.data) {
        // Only an interrupted run is converted again from the backup it left.
        Require(before.backup && *backup == *before.backup, "backup kept", status);
        Require(before.data && IsPrefix(*before.data, *data), "data file was a prefix", status);
      }
      break;
    }
    case qnl::Outcome::kNothingChanged:
      Require(data == before.data && backup == before.backup, "nothing changed", status);
      break;
    case qnl::Outcome::kFailedRestored:
      Require(data == before.data, "original restored", status);
      break;
    case qnl::Outcome::kFailedNotRestored:
      Require(false, "no failure without a fault", status);
      break;
  }
  return 0;
}
