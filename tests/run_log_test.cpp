#include "run_log.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "recording_host.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"
#include "system_info.h"

namespace qnl {
namespace {

using testing::Exists;
using testing::FaultyFileSystem;
using testing::kPlain;
using testing::PlausibleOldFile;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::ScratchDirectory;
using testing::WriteBytes;

// Runs with fs in dir and writes the run's log block as a front end does.
struct LoggedRun {
  Outcome outcome;
  FileError error;
  bool logged;
};
LoggedRun RunAndLog(FileSystem& fs, const ScratchDirectory& dir) {
  RecordingHost host;
  RunLog log(fs, "test 1.0", dir.path(), dir.path());
  DataFileConversion conversion(fs);
  const Outcome outcome = conversion.Run(dir.path(), host);
  log.Progress(host.progress_done, host.progress_total);
  const bool logged = log.Write(conversion, outcome, host.status);
  return {outcome, conversion.last_error(), logged};
}

// How often a clean run of the same data calls op.
std::size_t CallsOfACleanRun(FileOp op) {
  ScratchDirectory dir;
  WriteBytes(dir / kDataFileName, PlausibleOldFile(40));
  FaultyFileSystem fs;
  RecordingHost host;
  DataFileConversion(fs).Run(dir.path(), host);
  return fs.Calls(op);
}

// The failure that decided the outcome reaches the log with the system's code
// and message: a support call starts from it.
TEST(RunLogTest, AFailedRunNamesTheOperationAndTheSystemErrorCode) {
  struct Case {
    const char* name;
    FileOp op;
    std::size_t nth;  // 0: the last call of a clean run
    Outcome outcome;
    const char* operation;
  };
  const Case cases[] = {
      {"write fails", FileOp::kWrite, 1, Outcome::kFailedRestored, "Schreiben"},
      {"last read of the backup fails", FileOp::kRead, 0, Outcome::kFailedRestored, "Lesen"},
      {"new file not created", FileOp::kCreate, 1, Outcome::kFailedRestored, "Anlegen"},
      {"rename refused", FileOp::kRename, 1, Outcome::kNothingChanged, "Umbenennen"},
      {"data file will not open", FileOp::kOpen, 1, Outcome::kNothingChanged, "Öffnen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, PlausibleOldFile(40));
    FaultyFileSystem fs;
    fs.FailAt(c.op, c.nth ? c.nth : CallsOfACleanRun(c.op));
    const LoggedRun run = RunAndLog(fs, dir);
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.error.op, c.op);
    EXPECT_EQ(run.error.code, kPlain);
    ASSERT_TRUE(run.logged);
    const std::string log = ReadBytes(dir / kRunLogName);
    const std::string failure = std::string("Fehler: ") + c.operation + ", Systemcode " +
                                std::to_string(kPlain) + ": " + SystemErrorMessage(kPlain) + "\n";
    EXPECT_NE(log.find(failure), std::string::npos) << log;
    EXPECT_NE(log.find("Ordner: " + dir.path() + "\n"), std::string::npos) << log;
  }
}

TEST(RunLogTest, AConvertedRunSaysWhatItDidAndNamesNoFailure) {
  ScratchDirectory dir;
  WriteBytes(dir / kDataFileName, PlausibleOldFile(12));
  FaultyFileSystem fs;
  const LoggedRun run = RunAndLog(fs, dir);
  ASSERT_EQ(run.outcome, Outcome::kConverted);
  EXPECT_FALSE(run.error);
  const std::string log = ReadBytes(dir / kRunLogName);
  EXPECT_EQ(log.rfind("=== ", 0), 0u) << log;
  for (const std::string& line : std::vector<std::string>{
           "test 1.0\n", "\nSystem: " + SystemVersion() + "\n", "\nErgebnis: konvertiert\n",
           std::string("\nStatuszeile: ") + status::kConverted + "\n", "\nDatensätze: 12 von 12\n",
           "\nquirnel.qnl: 141888 Bytes\n", "\nquirnel.qnb: 2208 Bytes\n", "\nDauer: "})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
  EXPECT_EQ(log.find("Fehler"), std::string::npos) << log;

  // A second run appends its block after the first.
  RunAndLog(fs, dir);
  const std::string both = ReadBytes(dir / kRunLogName);
  EXPECT_EQ(both.substr(0, log.size()), log);
  EXPECT_NE(both.find("Ergebnis: nichts geändert", log.size()), std::string::npos) << both;
}

// Regression guard: a log that cannot be written must not turn a converted run
// into anything else, nor throw out of the front end.
TEST(RunLogTest, ALogThatCannotBeWrittenChangesNothing) {
  for (bool log_is_a_folder : {false, true}) {
    SCOPED_TRACE(log_is_a_folder ? "the log's name is a folder" : "every create fails");
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, PlausibleOldFile(5));
    FaultyFileSystem fs;
    if (log_is_a_folder)
      std::filesystem::create_directory(std::filesystem::u8path(dir / kRunLogName));
    else
      fs.FailAt(FileOp::kCreate, 2, true);  // the new data file is the first
    const LoggedRun run = RunAndLog(fs, dir);
    EXPECT_EQ(run.outcome, Outcome::kConverted);
    EXPECT_FALSE(run.logged);
    EXPECT_EQ(ReadBytes(dir / kBackupFileName), PlausibleOldFile(5));
  }
}

// The log keeps the last runs: it never grows past its limit, and it is cut
// only at the start of a block.
TEST(RunLogTest, KeepsTheLastBlocksWithinItsLimit) {
  ScratchDirectory dir;
  const std::string path = dir / kRunLogName;
  auto block = [](int n) {
    return "=== run " + std::to_string(n) + "\n" + std::string(90, 'x') + "\n";
  };
  constexpr std::size_t kLimit = 1000;
  for (int n = 0; n < 40; ++n)
    ASSERT_TRUE(AppendToRunLog(NativeFileSystem(), path, block(n), kLimit));
  const std::string log = ReadBytes(path);
  EXPECT_LE(log.size(), kLimit);
  EXPECT_GT(log.size(), kLimit - 2 * block(39).size());
  EXPECT_EQ(log.rfind("=== run ", 0), 0u) << log;
  EXPECT_EQ(log.substr(log.size() - block(39).size()), block(39));
  EXPECT_FALSE(Exists(path + ".neu"));
}

#ifndef _WIN32
// Regression: a log of 3 GiB was read whole before it was cut (9.4 GB of
// memory, 92 s). Now only the 64 KiB it keeps are read: the process's peak
// memory hardly grows, and the cut log is the new block alone, since nothing
// before it looks like a block.
TEST(RunLogTest, AHugeLogCostsNoMoreThanWhatItKeeps) {
  ScratchDirectory dir;
  const std::string path = dir / kRunLogName;
  WriteBytes(path, "=== a run long ago\n");
  std::error_code error;
  std::filesystem::resize_file(std::filesystem::u8path(path), 3ull << 30, error);
  if (error) GTEST_SKIP() << "no sparse file of 3 GiB here: " << error.message();
  struct rusage before {};
  ::getrusage(RUSAGE_SELF, &before);
  const std::string block = "=== this run\nErgebnis: konvertiert\n";
  EXPECT_TRUE(AppendToRunLog(NativeFileSystem(), path, block));
  struct rusage after {};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "KiB more at the peak";
  EXPECT_EQ(ReadBytes(path), block);
  EXPECT_FALSE(Exists(path + ".neu"));
}
#endif

}  // namespace
}  // namespace qnl
