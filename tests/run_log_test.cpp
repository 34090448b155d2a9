#include "run_log.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "data_file_names.h"
#include "fallback_log_folder.h"
#include "faulty_file_system.h"
#include "path_join.h"
#include "recorded_run.h"
#include "recording_host.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "status_texts.h"
#include "system_info.h"

namespace qnl {
namespace {

using testing::Exists;
using testing::FaultyFileSystem;
using testing::kInUse;
using testing::kPlain;
using testing::PlausibleOldFile;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::ScratchDirectory;
using testing::WriteBytes;

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Runs with fs in dir and writes the run's log block, as a front end does.
RunResult RunAndLog(FileSystem& fs, const ScratchDirectory& dir, RecordingHost& host) {
  DataFileConversion conversion(fs);
  return RunAndRecord(conversion, fs, {dir.path(), dir.path(), {}}, host, "test 1.0");
}
RunResult RunAndLog(FileSystem& fs, const ScratchDirectory& dir) {
  RecordingHost host;
  return RunAndLog(fs, dir, host);
}

// Every line ends in CR LF: Notepad before Windows 10 1809 shows a log of bare
// LFs as one line.
void ExpectOnlyCrLf(const std::string& log) {
  for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
    ASSERT_TRUE(at > 0 && log[at - 1] == '\r') << "a bare LF at " << at << " in\n" << log;
  EXPECT_TRUE(log.ends_with("\r\n"));
}

// The failure that decided the outcome reaches the log with its file, the
// system's code and message: a run has three renames, and a support call
// starts from which one failed.
TEST(RunLogTest, AFailedRunNamesTheOperationTheFileAndTheSystemErrorCode) {
  struct Case {
    const char* name;
    FileOp op;
    const char* file;
    bool in_the_conversion;  // armed when quirnel.neu is created
    const char* outcome;
    const char* failure;
  };
  const Case cases[] = {
      {"a write fails", FileOp::kWrite, kNewFileName, false, "fehlgeschlagen, Original unverändert",
       "Schreiben quirnel.neu"},
      {"a read of the data file fails in the conversion", FileOp::kRead, kDataFileName, true,
       "fehlgeschlagen, Original unverändert", "Lesen quirnel.qnl"},
      {"the new file is not created", FileOp::kCreate, kNewFileName, false,
       "fehlgeschlagen, Original unverändert", "Anlegen quirnel.neu"},
      {"the data file's rename is refused", FileOp::kRename, kDataFileName, false,
       "nichts geändert", "Umbenennen quirnel.qnl"},
      {"the new file's rename fails", FileOp::kRename, kNewFileName, false,
       "fehlgeschlagen, Original wiederhergestellt", "Umbenennen quirnel.neu"},
      {"the data file will not open", FileOp::kOpen, kDataFileName, false, "nichts geändert",
       "Öffnen quirnel.qnl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, PlausibleOldFile(40));
    FaultyFileSystem fs;
    if (c.in_the_conversion)
      fs.before_create = [&](const std::string& name) {
        if (name.ends_with(kNewFileName)) fs.FailOn(c.op, c.file);
      };
    else
      fs.FailOn(c.op, c.file);
    const RunResult run = RunAndLog(fs, dir);
    EXPECT_EQ(run.cause.error.op, c.op);
    EXPECT_EQ(run.cause.error.code, kPlain);
    EXPECT_EQ(run.cause.file, c.file);
    const std::string log = ReadBytes(dir / kRunLogName);
    const std::string failure = std::string("\r\nFehler: ") + c.failure + ", Systemcode " +
                                std::to_string(kPlain) + ": " + SystemErrorMessage(kPlain) + "\r\n";
    EXPECT_NE(log.find(failure), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("\r\nErgebnis: ") + c.outcome + "\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("\r\nOrdner: " + dir.path() + "\r\n"), std::string::npos) << log;
    ExpectOnlyCrLf(log);
  }
}

// A new log starts with a byte order mark, so that Notepad before Windows 10
// 1903 reads its umlauts as UTF-8; the machine, the user and the program come
// first in each block, since several workstations write one log on a share.
TEST(RunLogTest, AConvertedRunSaysWhatItDidWhereAndAsWhom) {
  ScratchDirectory dir;
  WriteBytes(dir / kDataFileName, PlausibleOldFile(12));
  FaultyFileSystem fs;
  const RunResult run = RunAndLog(fs, dir);
  ASSERT_EQ(run.outcome, Outcome::kConverted);
  EXPECT_FALSE(run.cause);
  const std::string log = ReadBytes(dir / kRunLogName);
  ASSERT_TRUE(log.starts_with(std::string(kByteOrderMark) + "=== ")) << log;
  EXPECT_TRUE(std::regex_search(
      log,
      std::regex("^\xEF\xBB\xBF=== \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d\\d:\\d\\d  "
                 "test 1\\.0\r\n")))
      << log;
  for (const std::string& line : std::vector<std::string>{
           "\r\nProgramm: " + ProgramPath() + "\r\n", "\r\nSystem: " + SystemVersion() + "\r\n",
           "\r\nComputer: " + ComputerName() + ", Benutzer: " + UserName() + ", " + Elevation() +
               "\r\n",
           "\r\nErgebnis: konvertiert\r\n",
           std::string("\r\nStatuszeile: ") + status::kConverted + "\r\n",
           "\r\nDatensätze: 12 von 12\r\n", "\r\nquirnel.qnl: 141.888 Bytes\r\n",
           "\r\nquirnel.qnb: 2.208 Bytes\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\nDauer: \\d+,\\d\\d s\r\n$"))) << log;
  EXPECT_FALSE(ProgramPath().empty());
  EXPECT_FALSE(ComputerName().empty());
  EXPECT_EQ(log.find("Fehler"), std::string::npos) << log;
  ExpectOnlyCrLf(log);

  // A second run appends its block after the first, without a second mark.
  RunAndLog(fs, dir);
  const std::string both = ReadBytes(dir / kRunLogName);
  EXPECT_EQ(both.substr(0, log.size()), log);
  EXPECT_NE(both.find("\r\nErgebnis: nichts geändert\r\n", log.size()), std::string::npos) << both;
  EXPECT_EQ(both.find(kByteOrderMark, 1), std::string::npos);
  ExpectOnlyCrLf(both);
}

// Regression: a data file that another program held without sharing was
// logged as "keine Datei", since its size came from an open the holder
// refused. The folder's entry still tells it.
TEST(RunLogTest, AHeldDataFileIsLoggedWithItsSize) {
  ScratchDirectory dir;
  WriteBytes(dir / kDataFileName, PlausibleOldFile(12));
  FaultyFileSystem fs;
  fs.FailOn(FileOp::kOpen, kDataFileName, kInUse, 1, FaultyFileSystem::Then::kEveryLaterOne);
  RecordingHost host;
  const RunResult run = RunAndLog(fs, dir, host);
  EXPECT_EQ(run.outcome, Outcome::kNothingChanged);
  EXPECT_EQ(run.status, status::kDataInUse);
  EXPECT_EQ(host.status, status::kDataInUse);
  const std::string log = ReadBytes(dir / kRunLogName);
  EXPECT_NE(log.find("\r\nquirnel.qnl: 2.208 Bytes\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nquirnel.qnb: keine Datei\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nFehler: Öffnen quirnel.qnl, Systemcode " + std::to_string(kInUse)),
            std::string::npos)
      << log;
}

// What a run went through without a system error to show for it: a lock
// that failed for another reason than another run, an exception's words.
TEST(RunLogTest, ARunWithoutItsLockAndAnExceptionSaySo) {
  {
    SCOPED_TRACE("the lock fails");
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, PlausibleOldFile(5));
    FaultyFileSystem fs;
    fs.FailAt(FileOp::kLock, 1);
    const RunResult run = RunAndLog(fs, dir);
    EXPECT_EQ(run.outcome, Outcome::kConverted);
    EXPECT_EQ(run.unlocked.file, kLockFileName);
    const std::string log = ReadBytes(dir / kRunLogName);
    EXPECT_NE(log.find("\r\nOhne Ordnersperre: Ordner sperren quirnel.lck, Systemcode " +
                       std::to_string(kPlain) + ": " + SystemErrorMessage(kPlain) + "\r\n"),
              std::string::npos)
        << log;
  }
  {
    SCOPED_TRACE("the notes control throws");
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, PlausibleOldFile(5));
    RecordingHost host;
    host.throw_at_stage = 3;
    const RunResult run = RunAndLog(NativeFileSystem(), dir, host);
    EXPECT_EQ(run.outcome, Outcome::kFailedUnchanged);
    EXPECT_EQ(run.exception, "control failed");
    const std::string log = ReadBytes(dir / kRunLogName);
    EXPECT_NE(log.find("\r\nAusnahme: control failed\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Ohne Ordnersperre"), std::string::npos) << log;
    EXPECT_EQ(log.find("übergangen"), std::string::npos) << log;
  }
  {
    SCOPED_TRACE("IT overrules the format check");
    RunLogEntry entry;
    entry.result.format_overruled = status::kFormatUnsure;
    EXPECT_NE(FormatRunLogEntry(entry).find(
                  std::string("\r\nFormatprüfung übergangen (--als-alt), sie ergab: ") +
                  status::kFormatUnsure + "\r\n"),
              std::string::npos);
  }
}

// Figures as German texts write them and the qnlconv check shows them; each
// outcome says what became of the original.
TEST(RunLogTest, ABlockReadsAsAPersonWritesIt) {
  RunLogEntry entry;
  entry.started = "2026-12-15 14:07:52 +01:00";
  entry.run_id = "20261215-140752-3fa9c1";
  entry.program = "qnlconv 1.0.0";
  entry.program_path = "C:\\Quirnel\\qnlconv.exe";
  entry.system = "Windows 7 SP1, 64 Bit (6.1.7601)";
  entry.computer = "EMPFANG";
  entry.user = "anna";
  entry.elevation = "ohne Administratorrechte";
  entry.directory = "C:\\Quirnel";
  entry.result.outcome = Outcome::kFailedUnchanged;
  entry.result.status = "Fehlgeschlagen (Datenträger voll). Daten unverändert.";
  entry.result.records_done = 1234567;
  entry.result.records_total = 2000000;
  entry.data_file = "23.648.000.000 Bytes";
  entry.backup_file = "nicht lesbar";
  entry.result.original_sha256 = std::string(64, 'a');
  entry.result.older_kept_as = "quirnel-1.qnb";
  entry.older_kept_sha256 = std::string(64, 'b');
  entry.result.removed = {"quirnel.neu"};
  entry.seconds = 3725.004;
  EXPECT_EQ(FormatRunLogEntry(entry),
            "=== 2026-12-15 14:07:52 +01:00  qnlconv 1.0.0\r\n"
            "Lauf: 20261215-140752-3fa9c1\r\n"
            "Programm: C:\\Quirnel\\qnlconv.exe\r\n"
            "System: Windows 7 SP1, 64 Bit (6.1.7601)\r\n"
            "Computer: EMPFANG, Benutzer: anna, ohne Administratorrechte\r\n"
            "Ordner: C:\\Quirnel\r\n"
            "Ergebnis: fehlgeschlagen, Original unverändert\r\n"
            "Statuszeile: Fehlgeschlagen (Datenträger voll). Daten unverändert.\r\n"
            "Schlüssel: FEHLGESCHLAGEN_UNVERAENDERT, Rückgabewert 2\r\n"
            "Datensätze: 1.234.567 von 2.000.000\r\n"
            "quirnel.qnl: 23.648.000.000 Bytes\r\n"
            "quirnel.qnb: nicht lesbar\r\n"
            "Original SHA-256: " +
                std::string(64, 'a') +
                "\r\n"
                "Ältere .qnb: quirnel-1.qnb, SHA-256: " +
                std::string(64, 'b') +
                "\r\n"
                "Entfernt: quirnel.neu (übrig von früher)\r\n"
                "Dauer: 3.725,00 s\r\n");

  const struct {
    Outcome outcome;
    const char* line;
  } outcomes[] = {
      {Outcome::kConverted, "Ergebnis: konvertiert\r\n"},
      {Outcome::kNothingChanged, "Ergebnis: nichts geändert\r\n"},
      {Outcome::kFailedUnchanged, "Ergebnis: fehlgeschlagen, Original unverändert\r\n"},
      {Outcome::kFailedRestored, "Ergebnis: fehlgeschlagen, Original wiederhergestellt\r\n"},
      {Outcome::kFailedNotRestored,
       "Ergebnis: fehlgeschlagen, Original nicht wiederhergestellt\r\n"},
  };
  for (const auto& o : outcomes) {
    entry.result.outcome = o.outcome;
    EXPECT_NE(FormatRunLogEntry(entry).find(o.line), std::string::npos) << o.line;
  }
  entry.seconds = 2.034;
  EXPECT_NE(FormatRunLogEntry(entry).find("\r\nDauer: 2,03 s\r\n"), std::string::npos);
  entry.seconds = 0.996;
  EXPECT_NE(FormatRunLogEntry(entry).find("\r\nDauer: 1,00 s\r\n"), std::string::npos);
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
      fs.FailOn(FileOp::kCreate, kRunLogName);
    const RunResult run = RunAndLog(fs, dir);
    EXPECT_EQ(run.outcome, Outcome::kConverted);
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::u8path(dir / kRunLogName)));
    EXPECT_EQ(ReadBytes(dir / kBackupFileName), PlausibleOldFile(5));
  }
}

// Regression: in a folder the user may not write, the log's creation waited
// 2 s on Windows for the refusal to pass, after the result was shown. A
// folder that refused the lock file is not asked for a new log; an existing
// log there is still written.
TEST(RunLogTest, AFolderThatRefusedTheLockIsNotAskedForANewLog) {
  for (const bool log_exists : {false, true}) {
    SCOPED_TRACE(log_exists ? "a log is there" : "no log yet");
    ScratchDirectory dir;
    if (log_exists) WriteBytes(dir / kRunLogName, "=== an earlier run\r\n");
    FaultyFileSystem fs;
    fs.FailAt(FileOp::kLock, 1, true, testing::kDenied);
    RunResult result;
    result.status = status::kNoWriteRights;
    EXPECT_EQ(RunLog(fs, "qnlconv test", dir.path(), dir.path()).Write(result).written, log_exists);
    EXPECT_EQ(fs.Calls(FileOp::kCreate), 0u);
  }
}

// Where the data folder takes no log, for want of rights or for a name in the
// way, the block goes to the fallback folder under the log's own rules (cut
// to its limit, a name in the way refused), and what the front ends say tells
// where; a block that found no log at all says so too, never silently lost.
// The fallback is asked only when needed: it may make a folder.
TEST(RunLogTest, ALogTheDataFolderRefusesGoesToTheFallbackFolder) {
  enum class DataFolder { kTakesTheLog, kLogNameIsAFolder, kNoRights };
  enum class Fallback { kTakesTheLog, kFull, kLogNameIsAFolder, kNone };
  const struct Case {
    const char* name;
    DataFolder data;
    Fallback fallback;
  } cases[] = {
      {"the data folder takes it", DataFolder::kTakesTheLog, Fallback::kTakesTheLog},
      {"a folder under the log's name", DataFolder::kLogNameIsAFolder, Fallback::kTakesTheLog},
      {"no rights in the data folder", DataFolder::kNoRights, Fallback::kTakesTheLog},
      {"a full fallback log is cut", DataFolder::kNoRights, Fallback::kFull},
      {"the fallback refuses too", DataFolder::kLogNameIsAFolder, Fallback::kLogNameIsAFolder},
      {"no fallback folder known", DataFolder::kNoRights, Fallback::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir, own;
    FaultyFileSystem fs;
    if (c.data == DataFolder::kLogNameIsAFolder)
      std::filesystem::create_directory(std::filesystem::u8path(dir / kRunLogName));
    // The first lock is the data folder's; its refusal is what a folder
    // without rights answers.
    if (c.data == DataFolder::kNoRights) fs.FailAt(FileOp::kLock, 1, false, testing::kDenied);
    const std::string fallback_log = JoinPath(own.path(), kRunLogName);
    std::string old_blocks;
    if (c.fallback == Fallback::kFull)
      while (old_blocks.size() < kRunLogLimit)
        old_blocks += "=== an earlier run\r\n" + std::string(1000, 'x') + "\r\n";
    if (c.fallback == Fallback::kFull) WriteBytes(fallback_log, old_blocks);
    if (c.fallback == Fallback::kLogNameIsAFolder)
      std::filesystem::create_directory(std::filesystem::u8path(fallback_log));
    int asked = 0;
    const auto fallback = [&] {
      ++asked;
      return c.fallback == Fallback::kNone ? std::string() : own.path();
    };
    RunResult result;
    result.status = status::kAnotherRun;
    const LogPlace place =
        RunLog(fs, "qnlconv test", dir.path(), dir.path(), fallback).Write(result);
    const std::string line = LogPlaceLine(place);
    if (c.data == DataFolder::kTakesTheLog) {
      EXPECT_TRUE(place.written);
      EXPECT_EQ(line, "");
      EXPECT_EQ(asked, 0);
      EXPECT_NE(ReadBytes(dir / kRunLogName).find(status::kAnotherRun), std::string::npos);
      continue;
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::u8path(dir / kRunLogName)));
    switch (c.fallback) {
      case Fallback::kTakesTheLog:
      case Fallback::kFull: {
        EXPECT_TRUE(place.written);
        EXPECT_EQ(line, kLogElsewhere + fallback_log);
        const std::string log = ReadBytes(fallback_log);
        EXPECT_LE(log.size(), kRunLogLimit);
        EXPECT_NE(log.find("\r\nOrdner: " + dir.path() + "\r\n"), std::string::npos) << log;
        EXPECT_TRUE(log.ends_with(" s\r\n")) << "the block is not the last";
        if (c.fallback == Fallback::kFull)
          EXPECT_TRUE(log.starts_with("=== an earlier run\r\n")) << "not cut at a block";
        else
          EXPECT_TRUE(log.starts_with(kByteOrderMark));
        EXPECT_FALSE(Exists(fallback_log + ".neu"));
        EXPECT_FALSE(Exists(JoinPath(own.path(), kLockFileName))) << "its lock outlived the write";
        break;
      }
      case Fallback::kLogNameIsAFolder:
        EXPECT_FALSE(place.written);
        EXPECT_EQ(line, kLogRefusedToo + fallback_log);
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(fallback_log)));
        break;
      case Fallback::kNone:
        EXPECT_FALSE(place.written);
        EXPECT_EQ(line, kLogNowhere);
        break;
    }
  }
}

#ifndef _WIN32
// The folder without rights, as the system refuses it: the run converts
// nothing there, and its block is in the user's own folder.
TEST(RunLogTest, AFolderWithoutRightsSendsTheBlockToTheFallbackFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes a folder of mode 0555 all the same";
  ScratchDirectory dir, own;
  WriteBytes(dir / kDataFileName, PlausibleOldFile(3));
  std::filesystem::permissions(std::filesystem::u8path(dir.path()),
                               std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  RecordingHost host;
  DataFileConversion conversion;
  const RunResult run =
      RunAndRecord(conversion, NativeFileSystem(),
                   {dir.path(), dir.path(), [&] { return own.path(); }}, host, "test 1.0");
  std::filesystem::permissions(std::filesystem::u8path(dir.path()),
                               std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(run.status, status::kNoWriteRights);
  EXPECT_EQ(run.log_place, kLogElsewhere + JoinPath(own.path(), kRunLogName));
  EXPECT_NE(ReadBytes(own / kRunLogName).find(status::kNoWriteRights), std::string::npos);
  EXPECT_FALSE(Exists(dir / kRunLogName));
}

// The XDG state folder: XDG_STATE_HOME where it is absolute (a relative one
// is invalid), else ~/.local/state; each missing folder made for the user alone.
TEST(RunLogTest, TheFallbackFolderIsTheXdgStateFolder) {
  const auto restore = [](const char* name, const char* was) {
    if (was)
      ::setenv(name, was, 1);
    else
      ::unsetenv(name);
  };
  const std::string home_was = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* state_was = std::getenv("XDG_STATE_HOME");
  const std::string state_kept = state_was ? state_was : "";
  ScratchDirectory home, state;
  ::setenv("HOME", home.path().c_str(), 1);
  const struct {
    std::string xdg_state_home;  // "": unset
    std::string want;
  } cases[] = {
      {"", home / ".local/state/quirnel-konverter"},
      {"relative/state", home / ".local/state/quirnel-konverter"},
      {state.path(), state / "quirnel-konverter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg_state_home.empty() ? "unset" : c.xdg_state_home);
    restore("XDG_STATE_HOME", c.xdg_state_home.empty() ? nullptr : c.xdg_state_home.c_str());
    EXPECT_EQ(FallbackLogDirectory(), c.want);
    struct stat made {};
    ASSERT_EQ(::stat(c.want.c_str(), &made), 0);
    EXPECT_TRUE(S_ISDIR(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0700u);
  }
  struct stat local {};
  ASSERT_EQ(::stat((home / ".local").c_str(), &local), 0);
  EXPECT_EQ(local.st_mode & 0777, 0700u);
  ::setenv("HOME", home_was.c_str(), 1);
  restore("XDG_STATE_HOME", state_was ? state_kept.c_str() : nullptr);
}
#endif

// The log keeps the last runs: it never grows past its limit, and it is cut
// only at the start of a block. The byte order mark stays at its start.
TEST(RunLogTest, KeepsTheLastBlocksWithinItsLimit) {
  ScratchDirectory dir;
  const std::string path = dir / kRunLogName;
  auto block = [](int n) {
    return "=== run " + std::to_string(n) + "\r\n" + std::string(90, 'x') + "\r\n";
  };
  constexpr std::size_t kLimit = 1000;
  ASSERT_TRUE(AppendToRunLog(NativeFileSystem(), path, kByteOrderMark + block(0), true, kLimit));
  for (int n = 1; n < 40; ++n)
    ASSERT_TRUE(AppendToRunLog(NativeFileSystem(), path, block(n), true, kLimit));
  const std::string log = ReadBytes(path);
  EXPECT_LE(log.size(), kLimit);
  EXPECT_GT(log.size(), kLimit - 2 * block(39).size());
  EXPECT_EQ(log.rfind(std::string(kByteOrderMark) + "=== run ", 0), 0u) << log;
  EXPECT_EQ(log.find("=== run 0\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - block(39).size()), block(39));
  EXPECT_FALSE(Exists(path + ".neu"));

  // Regression: runs that found the lock taken appended past the limit, and
  // the next cut, reading only the tail, dropped the mark.
  for (int n = 40; n < 60; ++n)
    ASSERT_TRUE(AppendToRunLog(NativeFileSystem(), path, block(n), false, kLimit));
  ASSERT_GT(ReadBytes(path).size(), 2 * kLimit);
  ASSERT_TRUE(AppendToRunLog(NativeFileSystem(), path, block(60), true, kLimit));
  const std::string cut = ReadBytes(path);
  EXPECT_LE(cut.size(), kLimit);
  EXPECT_EQ(cut.rfind(std::string(kByteOrderMark) + "=== run ", 0), 0u) << cut;
  EXPECT_EQ(cut.substr(cut.size() - block(60).size()), block(60));
}

// Regression: a cut killed between its erase and its rename left the history
// under quirnel-konverter.log.neu alone, and the next cut erased it. Now the
// next entry takes it back; without the folder's lock an entry is appended
// in one write and nothing is cut, and a cut whose new file fails leaves the
// old log whole and no second name.
TEST(RunLogTest, AKilledOrFailedCutLosesNoHistory) {
  const std::string history = "=== run 1\r\n" + std::string(960, 'h') + "\r\n";
  const std::string block = "=== run 2\r\nErgebnis: konvertiert\r\n";
  struct Case {
    const char* name;
    bool log_left, cut_left;  // what the kill left under each name
    bool may_cut, create_fails;
    std::size_t limit;  // the log is then history + block, or the history whole
  } cases[] = {
      {"killed between erase and rename", false, true, true, false, 2000},
      {"the same, met without the lock", false, true, false, false, 2000},
      {"a full log without the lock", true, false, false, false, 1000},
      {"the cut's new file fails", true, false, true, true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const std::string path = dir / kRunLogName;
    if (c.log_left) WriteBytes(path, history);
    if (c.cut_left) WriteBytes(path + ".neu", history);
    FaultyFileSystem fs;
    if (c.create_fails)
      fs.FailOn(FileOp::kCreate, std::string(kRunLogName) + ".neu", testing::kDiskFull);
    const bool written = AppendToRunLog(fs, path, block, c.may_cut, c.limit);
    EXPECT_EQ(written, !c.create_fails);
    EXPECT_FALSE(Exists(path + ".neu"));
    EXPECT_EQ(ReadBytes(path), c.create_fails ? history : history + block);
  }
}

// A cut stopped at each of its calls, every call after it failing as after a
// kill: the next entry finds the history whole, under the log's name or taken
// back from the second one.
TEST(RunLogTest, ACutStoppedAtAnyCallKeepsTheHistory) {
  auto block = [](int n) {
    return "=== run " + std::to_string(n) + "\r\n" + std::string(90, 'x') + "\r\n";
  };
  constexpr std::size_t kLimit = 1000;
  auto prepare = [&](const ScratchDirectory& dir) {
    for (int n = 1; n <= 9; ++n)
      ASSERT_TRUE(AppendToRunLog(NativeFileSystem(), dir / kRunLogName, block(n), true, kLimit));
  };
  FaultyFileSystem counting;
  {
    ScratchDirectory dir;
    prepare(dir);
    ASSERT_TRUE(AppendToRunLog(counting, dir / kRunLogName, block(10), true, kLimit));
    ASSERT_EQ(counting.Calls(FileOp::kRename), 1u) << "the entry is meant to cut the log";
  }
  for (std::size_t op = 1; op < testing::kFileOps; ++op) {
    for (std::size_t nth = 1; nth <= counting.Calls(static_cast<FileOp>(op)); ++nth) {
      SCOPED_TRACE("stopped at call " + std::to_string(nth) + " of op " + std::to_string(op));
      ScratchDirectory dir;
      prepare(dir);
      FaultyFileSystem fs;
      fs.FailEverythingFrom(static_cast<FileOp>(op), nth);
      (void)AppendToRunLog(fs, dir / kRunLogName, block(10), true, kLimit);
      ASSERT_TRUE(AppendToRunLog(NativeFileSystem(), dir / kRunLogName, block(11), true, kLimit));
      const std::string log = ReadBytes(dir / kRunLogName);
      EXPECT_NE(log.find(block(9)), std::string::npos) << log;
      EXPECT_TRUE(log.ends_with(block(11))) << log;
      EXPECT_LE(log.size(), kLimit);
      EXPECT_FALSE(Exists(dir / kRunLogName + ".neu"));
    }
  }
}

// Regression: runs ending together kept 25 KiB of a 64-KiB log: a cut read
// the log while another run appended, and both wrote after the lock had gone.
// Runs in threads here, each with the folder's lock as a process's: the log
// keeps its last 64 KiB, in whole blocks.
TEST(RunLogTest, RunsEndingTogetherKeepTheLastBlocks) {
  ScratchDirectory dir;
  constexpr int kThreads = 6, kRunsEach = 40;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&dir] {
      for (int n = 0; n < kRunsEach; ++n) {
        RunResult result;
        result.status = status::kAnotherRun;
        RunLog(NativeFileSystem(), "qnlconv test", dir.path(), dir.path()).Write(result);
      }
    });
  for (std::thread& thread : threads) thread.join();
  const std::string log = ReadBytes(dir / kRunLogName);
  EXPECT_LE(log.size(), kRunLogLimit);
  EXPECT_GT(log.size(), kRunLogLimit - 2048) << "blocks lost";
  ASSERT_TRUE(log.starts_with(kByteOrderMark));
  // Each block starts a line with "=== " and ends with its "Dauer:" line.
  const std::string body = log.substr(3);
  EXPECT_TRUE(body.starts_with("=== "));
  std::size_t blocks = 0;
  for (std::size_t at = 0; at < body.size(); ++blocks) {
    const std::size_t next = body.find("\r\n=== ", at);
    const std::string one = body.substr(at, next == std::string::npos ? next : next + 2 - at);
    EXPECT_NE(one.find("\r\nDauer: "), std::string::npos) << "a block cut or written over: " << one;
    EXPECT_TRUE(one.ends_with(" s\r\n")) << one;
    at = next == std::string::npos ? body.size() : next + 2;
  }
  EXPECT_GT(blocks, 100u);
  EXPECT_FALSE(Exists(dir / kRunLogName + ".neu"));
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
