// Kills the command-line program with SIGKILL at moments spread over the run on
// a file of 20,000 records. After each kill the original bytes must lie intact
// under one of the two names, quirnel.qnl must hold the original or the whole
// conversion, never a part, and a rerun must convert them or refuse.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "conversion.h"
#include "lock_holder.h"
#include "qnlconv_process.h"
#include "reference_conversion.h"
#include "robustness.h"
#include "run_log.h"
#include "sample_records.h"
#include "scratch_directory.h"
#include "second_user.h"
#include "status_texts.h"
#include "system_info.h"

namespace qnl::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecords = 20000;

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// Compares a file with bytes without reading all of it into memory at once.
bool Holds(const std::string& path, const std::string& bytes) {
  if (!fs::is_regular_file(path) || SizeOf(path) != bytes.size()) return false;
  std::ifstream in(path, std::ios::binary);
  std::string chunk(1 << 20, '\0');
  for (std::size_t at = 0; at < bytes.size(); at += chunk.size()) {
    std::size_t n = std::min(chunk.size(), bytes.size() - at);
    if (!in.read(chunk.data(), static_cast<std::streamsize>(n)) ||
        bytes.compare(at, n, chunk, 0, n) != 0)
      return false;
  }
  return true;
}

struct Moment {
  const char* name;
  // When to kill: after a delay from the start, once the backup name exists,
  // or once the new file (quirnel.neu) has reached a share of its final size.
  enum { kAfterDelay, kBackupAppears, kNewFileGrown } trigger;
  double share = 0;
};

TEST(CrashConsistency, KilledAtTenMomentsLosesNothing) {
  const std::string original = PlausibleOldFile(kRecords);
  const std::string converted = ReferenceConversion(original);
  const Moment moments[] = {
      {"while checking the data file (1 ms)", Moment::kAfterDelay, 0.001},
      {"between the two renames", Moment::kBackupAppears},
      {"new file at 5 %", Moment::kNewFileGrown, 0.05},
      {"new file at 15 %", Moment::kNewFileGrown, 0.15},
      {"new file at 30 %", Moment::kNewFileGrown, 0.30},
      {"new file at 45 %", Moment::kNewFileGrown, 0.45},
      {"new file at 60 %", Moment::kNewFileGrown, 0.60},
      {"new file at 75 %", Moment::kNewFileGrown, 0.75},
      {"new file at 90 %", Moment::kNewFileGrown, 0.90},
      {"new file complete, before the sync ends", Moment::kNewFileGrown, 1.0},
  };
  int landed = 0, tried = 0;
  for (std::size_t i = 0; i < std::size(moments); i += CaseStride()) {
    const Moment& moment = moments[i];
    SCOPED_TRACE(moment.name);
    ++tried;
    ScratchDirectory dir;
    const std::string data = dir / kDataFileName, backup = dir / kBackupFileName,
                      fresh = dir / kNewFileName;
    WriteBytes(data, original);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = StartQnlconv(dir.path());
    ASSERT_GT(pid, 0);
    const auto target =
        static_cast<std::uintmax_t>(moment.share * static_cast<double>(converted.size()));
    bool killed = false;
    for (;;) {
      int status;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;  // ended before the moment
      bool now = false;
      switch (moment.trigger) {
        case Moment::kAfterDelay:
          now = std::chrono::steady_clock::now() - start >=
                std::chrono::duration<double>(moment.share);
          break;
        case Moment::kBackupAppears:
          now = fs::exists(backup);
          break;
        case Moment::kNewFileGrown:
          now = fs::exists(fresh) && SizeOf(fresh) >= target;
          break;
      }
      if (now) {
        ::kill(pid, SIGKILL);
        killed = Wait(pid).signal == SIGKILL;
        break;
      }
    }
    landed += killed ? 1 : 0;
    const bool as_data = Holds(data, original), as_backup = Holds(backup, original);
    std::printf("%-42s killed: %-3s  original under: %s  quirnel.neu: %llu bytes\n", moment.name,
                killed ? "yes" : "no",
                as_data     ? "qnl"
                : as_backup ? "qnb"
                            : "NOWHERE",
                static_cast<unsigned long long>(SizeOf(fresh)));
    ASSERT_TRUE(as_data || as_backup) << "the original is lost";
    EXPECT_TRUE(!fs::exists(data) || as_data || Holds(data, converted)) << "a part as quirnel.qnl";

    Exit rerun = RunQnlconv(dir.path());
    std::printf("%-42s rerun: exit %d, %s", "", rerun.code, rerun.output.c_str());
    if (rerun.code == 0) {
      EXPECT_TRUE(Holds(data, converted));
      EXPECT_TRUE(Holds(backup, original));
    } else {
      EXPECT_EQ(rerun.code, 1) << rerun.output;  // refused: nothing changed
      EXPECT_EQ(Holds(data, original), as_data);
      EXPECT_EQ(Holds(backup, original), as_backup);
    }
  }
  // Most kills must land inside the run, or the test proves little.
  EXPECT_GE(landed * 10, tried * 8);
}

// Regression: the lock file of a killed run or forecast kept every other user
// out for good ("Es läuft schon eine Konvertierung."), mode 0644 under the
// usual umask. Killed while it holds the folder's lock, by one user; the next
// forecast of the other foretells the conversion, and its next run converts,
// in a folder both may write, and leaves no lock.
TEST(CrashConsistency, AfterAKillTheOtherUsersRunConverts) {
  User nobody;
  if (const std::string why = WhyNoSecondUser(nobody); !why.empty()) GTEST_SKIP() << why;
  const std::string original = PlausibleOldFile(kRecords);
  const std::string converted = ReferenceConversion(original);
  const struct {
    const char* name;
    User first, second;
    bool forecast;
  } cases[] = {
      {"root's run killed, nobody's run next", kRoot, nobody, false},
      {"root's forecast killed, nobody's run next", kRoot, nobody, true},
      {"nobody's run killed, root's run next", nobody, kRoot, false},
      {"nobody's forecast killed, root's run next", nobody, kRoot, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const std::string lock = dir / kLockFileName;
    ::chmod(dir.path().c_str(), 0777);
    bool killed = false;
    // A forecast is short: started again until the kill lands while it holds
    // the lock.
    for (int attempt = 0; attempt < 20 && !killed; ++attempt) {
      WriteBytes(dir / kDataFileName, original);
      ::chmod((dir / kDataFileName).c_str(), 0666);
      // Beside a stale new file a leftover probe once turned every later
      // forecast into "Schreibfehler".
      if (c.forecast) WriteBytes(dir / kNewFileName, std::string(500, 'n'));
      const pid_t pid = StartQnlconv(
          dir.path(), RunAs{c.first.uid, c.first.gid, c.forecast ? "--pruefen" : nullptr});
      ASSERT_GT(pid, 0);
      for (;;) {
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
          ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 125) << "no second user";
          break;
        }
        const bool now = c.forecast ? fs::exists(lock)
                                    : fs::exists(dir / kNewFileName) &&
                                          SizeOf(dir / kNewFileName) >= converted.size() / 3;
        if (now) {
          ::kill(pid, SIGKILL);
          killed = Wait(pid).signal == SIGKILL;
          break;
        }
      }
      if (!killed) fs::remove(fs::u8path(dir / kBackupFileName));
    }
    ASSERT_TRUE(killed) << "no kill landed while the lock was held";
    struct stat left {};
    ASSERT_EQ(::stat(lock.c_str(), &left), 0) << "the kill left no lock file to take over";
    EXPECT_EQ(left.st_uid, c.first.uid);
    if (c.forecast) {
      // Its probe leaves no name, killed or not.
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(fs::u8path(dir.path())))
        names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{kLockFileName, kNewFileName, kDataFileName}));
      // The other user's forecast foretells the conversion.
      const Exit check = RunQnlconv(dir.path(), RunAs{c.second.uid, c.second.gid, "--pruefen"});
      EXPECT_EQ(check.code, 0) << check.output << check.errors;
      EXPECT_NE(check.output.find("\nErgebnis: würde konvertieren\n"), std::string::npos)
          << check.output;
    }

    const Exit next = RunQnlconv(dir.path(), RunAs{c.second.uid, c.second.gid});
    EXPECT_EQ(next.code, 0) << next.output << next.errors;
    EXPECT_TRUE(next.output.starts_with(status::kConverted)) << next.output;
    EXPECT_TRUE(Holds(dir / kDataFileName, converted));
    EXPECT_TRUE(Holds(dir / kBackupFileName, original));
    EXPECT_FALSE(fs::exists(lock)) << "the taken-over lock outlived its run";
    EXPECT_FALSE(fs::exists(dir / kNewFileName));
  }
}

// Regression: a second qnlconv in the same directory truncated the first one's
// growing output as an interrupted run, or erased its fresh backup as an older
// one. Two runs started together, many times: one converts, the other changes
// nothing, whoever comes second.
TEST(ConcurrentRuns, TwoRunsStartedTogetherConvertOnce) {
  const std::string original = PlausibleOldFile(500);
  const std::string converted = ReferenceConversion(original);
  const std::string older = PlausibleOldFile(7, 3);
  int refused_as_running = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    ScratchDirectory dir;
    WriteBytes(dir / kDataFileName, original);
    if (round % 2 == 1) WriteBytes(dir / kBackupFileName, older);
    Exit exits[2];
    std::thread second([&] { exits[1] = RunQnlconv(dir.path()); });
    exits[0] = RunQnlconv(dir.path());
    second.join();
    const int converted_runs = (exits[0].code == 0) + (exits[1].code == 0);
    EXPECT_EQ(converted_runs, 1) << exits[0].output << exits[1].output;
    for (const Exit& exit : exits) {
      if (exit.code == 0) continue;
      // Held by the other run (5, to be tried again) or done by it (1).
      EXPECT_TRUE((exit.code == 5 && exit.output == std::string(status::kAnotherRun) + "\n") ||
                  (exit.code == 1 && exit.output == std::string(status::kAlreadyConverted) + "\n"))
          << exit.code << ": " << exit.output;
      refused_as_running += exit.output.starts_with(status::kAnotherRun);
    }
    EXPECT_TRUE(Holds(dir / kDataFileName, converted));
    EXPECT_TRUE(Holds(dir / kBackupFileName, original));
  }
  std::printf("the second run found the first one running in %d of 30 rounds\n",
              refused_as_running);
}

// A run kept out by another says who holds the lock, on stderr and in the
// log ("Sperre:"), in the holder's words from the lock file; the status line
// keeps its short form.
TEST(ConcurrentRuns, AHeldLockIsNamedOnStderrAndInTheLog) {
  ScratchDirectory dir;
  WriteBytes(dir / kDataFileName, PlausibleOldFile(5));
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    LockedDirectory held = NativeFileSystem().LockDirectory(dir.path());
    const bool told =
        held && !(*held)->Tell(LockFileText({"BUERO-2", "Meier", LockPurpose::kRun,
                                             LocalDateTime().substr(0, 11) + "10:41:07 +01:00"}));
    (void)!::write(ready[1], told ? "y" : "n", 1);
    char go = 0;
    (void)!::read(done[0], &go, 1);
    ::_exit(0);
  }
  char told = 0;
  (void)!::read(ready[0], &told, 1);
  ASSERT_EQ(told, 'y');
  const Exit run = RunQnlconv(dir.path());
  (void)!::write(done[1], "g", 1);
  Wait(holder);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  const std::string held_by =
      "Nichts geändert: Auf BUERO-2 (Meier) läuft seit 10:41 eine Konvertierung.";
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.output, std::string(status::kAnotherRun) + "\n");
  EXPECT_NE(run.errors.find("qnlconv: " + held_by + "\n"), std::string::npos) << run.errors;
  EXPECT_NE(ReadBytes(dir / kRunLogName).find("\r\nSperre: " + held_by + "\r\n"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(dir / kDataFileName), PlausibleOldFile(5));
}

}  // namespace
}  // namespace qnl::testing
