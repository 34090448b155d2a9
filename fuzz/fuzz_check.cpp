/*
 * Lays out the files a fuzz input describes in a scratch directory, runs the conversion there once
 * and compares what is on disk afterwards with what was there before. Checks that hold for every
 * outcome come first, then those of the outcome the run reported; the first one broken aborts the
 * process, which the fuzzer records as a crash. The expected output comes from a separate
 * reference conversion, not from the code under test. A second entry point puts generated files
 * through the format check alone. Both share one directory per process, so they must not run at
 * the same time.
 */
#include "fuzz_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "conversion.h"
#include "data_file_check.h"
#include "fuzz_input.h"
#include "generated_files.h"
#include "recording_host.h"
#include "reference_conversion.h"
#include "scratch_directory.h"
#include "status_texts.h"

namespace qnl::fuzz {
namespace {

namespace fs = std::filesystem;

// tmpfs where there is one: a run syncs, and syncs on a disk would dominate.
const fs::path& Directory() {
  static const fs::path directory = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps fuzzers running side by side out of each other's files.
    fs::path path = base / ("qnl-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(path);
    std::atexit([] { fs::remove_all(Directory()); });
    return path;
  }();
  return directory;
}

// An absent file gives nullopt and an empty one an empty string, so comparing two results also
// compares whether the files exist. symlink_status does not follow links: a link counts as absent
// here and then upsets the entry count in RunAndCheck.
std::optional<std::string> Read(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Require(bool holds, const char* what, const std::string& status) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s (status: %s)\n", what, status.c_str());
  std::abort();
}

}  // namespace

void RunAndCheck(const std::uint8_t* bytes, std::size_t size, FileSystem& file_system,
                 bool faults_injected) {
  const fs::path& directory = Directory();
  // The directory is reused for every input, so a file left by the previous one would pass for a
  // result of this run.
  for (const auto& entry : fs::directory_iterator(directory)) fs::remove_all(entry.path());
  const fs::path data_path = directory / kDataFileName;
  const fs::path backup_path = directory / kBackupFileName;

  const Files before = FilesFromInput(bytes, size);
  if (before.data) testing::WriteBytes(data_path.string(), *before.data);
  if (before.backup) testing::WriteBytes(backup_path.string(), *before.backup);
  if (before.fresh) testing::WriteBytes((directory / kNewFileName).string(), *before.fresh);
  // The original: the data file, or the backup when there is no data file (an
  // interrupted run, finished from there).
  const bool interrupted = before.backup && !before.data;
  // An older backup that is not a copy of the data file survives every outcome.
  const bool older = before.backup && before.data && before.backup != before.data;

  testing::RecordingHost host;
  DataFileConversion conversion(file_system);  // fresh buffers, as the reference's
  const Outcome outcome = conversion.Run(directory.string(), host).outcome;
  const std::optional<std::string> data = Read(data_path);
  const std::optional<std::string> backup = Read(backup_path);
  const std::optional<std::string> kept = Read(directory / "quirnel-1.qnb");
  const std::optional<std::string> fresh = Read(directory / kNewFileName);
  const std::string& status = host.status;
  // Testing file first matters: two empty optionals compare equal, so a missing file would
  // otherwise match a missing before.data.
  auto original = [&](const std::optional<std::string>& file) {
    return file && (file == before.data || (interrupted && file == before.backup));
  };

  Require(host.disabled == 1 && !status.empty(), "status set and convert disabled once", status);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory)) ++entries;
  // Counts every entry, whatever its type, against the four names read above. A plain conversion
  // leaves 2, the data file and its backup; a stray fifth name or a directory makes the sums
  // differ.
  Require(entries == (data ? 1u : 0u) + (backup ? 1u : 0u) + (kept ? 1u : 0u) + (fresh ? 1u : 0u),
          "no other file written", status);
  // A quirnel.neu may have been there before the run, so one that changes nothing may leave it; a
  // failing file operation may also keep it from being removed.
  Require(!fresh || faults_injected || outcome == Outcome::kNothingChanged,
          "quirnel.neu gone after a run", status);
  // The older backup may stay in place or move to quirnel-1.qnb, but its bytes must be found under
  // one of the two names.
  Require(!older || backup == before.backup || kept == before.backup, "the older backup kept",
          status);
  // Below three version-8 records the outcome is left open here. damaged_version8 is set only
  // together with data, so the dereference is valid.
  Require(!before.damaged_version8 || before.data->size() < 3 * Satz8_00::kSize ||
              outcome == Outcome::kNothingChanged,
          "a damaged version-8 file left alone", status);
  Require(!before.version8 || outcome == Outcome::kNothingChanged, "a version-8 file left alone",
          status);

  switch (outcome) {
    case Outcome::kConverted:
      Require(status == (kept ? status::ConvertedOlderKept("quirnel-1.qnb") : status::kConverted),
              "the converted text", status);
      // This has to come before the next check, which dereferences both.
      Require(data && backup, "both files after a conversion", status);
      // The expected output is computed from the backup as the run left it; the check after this
      // one ties that backup to the input, and together they tie the output to the original.
      Require(*data == testing::ReferenceConversion(*backup), "record-by-record output", status);
      Require(backup == before.data || (interrupted && backup == before.backup),
              "the backup holds the original", status);
      break;
    case Outcome::kNothingChanged:
      Require(status.starts_with("Nichts geändert: ") || status.starts_with("Nicht nötig: "),
              "a nothing-changed text", status);
      // quirnel.neu is left out of this comparison.
      Require(data == before.data && backup == before.backup, "nothing changed", status);
      break;
    case Outcome::kFailedUnchanged:
    case Outcome::kFailedRestored:
      Require(status.starts_with(status::kFailedRestoredBefore) ||
                  status.starts_with(status::kFailedOlderErasedBefore) ||
                  status.starts_with(status::kFailedOlderKeptBefore),
              "a failed text", status);
      // After an interrupted run there was no data file to restore, so it is enough that the
      // backup still holds the original.
      Require(original(data) || (interrupted && backup == before.backup), "original restored",
              status);
      break;
    case Outcome::kFailedNotRestored:
      Require(faults_injected, "no failure without a fault", status);
      Require(status == status::kFailedNotRestored || status == status::kOriginalGone,
              "the text names the backup", status);
      Require(original(backup), "original in the backup", status);
      break;
  }
}

// The generators' files through the format check: the old one is old, the
// whole version-8 one is not. (Whole runs on such files would cost a tenth of
// a second each here; the runs of the other inputs check what follows.)
void CheckGenerated(std::uint32_t seed) {
  const fs::path path = Directory() / "generated";
  // Writes the file to disk and opens it with the old record size, as the check expects, whichever
  // generator made it.
  auto kind = [&](const testing::GeneratedFile& file) {
    testing::WriteBytes(path.string(), file.bytes);
    RecordFile opened;
    opened.Open(NativeFileSystem().OpenForReading(path.string()), Satz3_00::kSize);
    ReadBlock block;
    return CheckDataFile(opened, block);
  };
  const testing::GeneratedFile old = testing::GeneratedOldFile(seed);
  // The shape and seed take the place of the status text, so that a failure names the file to
  // generate again.
  Require(kind(old) == DataFileKind::kOldRecords, "every file of the old generator is old",
          old.shape + ", seed " + std::to_string(seed));
  const testing::GeneratedFile version8 = testing::GeneratedVersion8File(seed);
  // Only kOldRecords is ruled out; which of the other kinds it gets is not checked.
  Require(kind(version8) != DataFileKind::kOldRecords, "no whole version-8 file is old",
          version8.shape + ", seed " + std::to_string(seed));
  fs::remove(path);
}

}  // namespace qnl::fuzz
