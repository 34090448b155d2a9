// Every call of a run fails in turn: a clean run in each starting directory
// counts the calls of each file operation, then one run per call fails that
// call once, fails it and every later call of its operation, and fails it and
// every later file call at all (the disk went away). Whatever fails, the run
// must end in one of its outcomes with the files as that outcome promises.
// On POSIX the sweep runs once more as a second user beside the lock that a
// killed run of the first one left.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "data_file_names.h"
#include "fault_rows.h"
#include "faulty_file_system.h"
#ifndef _WIN32
#include "second_user.h"
#endif
#include "take_back.h"

namespace qnl::testing {
namespace {

struct Start {
  const char* name;
  FileState files;  // by name in the directory
  Outcome clean;    // the outcome without a fault
  // Where the original bytes lie: the data file, or the backup beside the
  // remains of an interrupted run.
  const char* original_in = kDataFileName;
};

std::vector<Start> Starts() {
  const std::string small = PlausibleOldFile(10, 5);
  return {
      {"a data file alone (two writes)", {{kDataFileName, Original()}}, Outcome::kConverted},
      {"an older backup beside it",
       {{kDataFileName, Original()}, {kBackupFileName, Older()}},
       Outcome::kConverted},
      {"an older copy beside it",
       {{kDataFileName, Original()}, {kBackupFileName, Original()}},
       Outcome::kConverted},
      {"an interrupted run",
       {{kBackupFileName, Original()}, {kNewFileName, Converted().substr(0, 40 * 11824 + 123)}},
       Outcome::kConverted,
       kBackupFileName},
      {"an empty data file", {{kDataFileName, ""}}, Outcome::kConverted},
      {"converted before",
       {{kDataFileName, ReferenceConversion(small)}, {kBackupFileName, small}},
       Outcome::kNothingChanged},
  };
}

enum class Mode { kOnce, kFromThenOn, kEverythingFromThenOn };
constexpr const char* kModeNames[] = {"once", "from then on", "everything from then on"};

// Fails the nth call of op as mode says.
void Inject(FaultyFileSystem& faulty, FileOp op, std::size_t nth, Mode mode) {
  if (mode == Mode::kEverythingFromThenOn)
    faulty.FailEverythingFrom(op, nth);
  else
    faulty.FailAt(op, nth, mode == Mode::kFromThenOn);
}

constexpr char kOlderKeptAs[] = "quirnel-1.qnb";

struct Result {
  Outcome outcome;
  RecordingHost host;
  std::string data, backup, kept, fresh;  // quirnel-1.qnb, quirnel.neu
  std::size_t entries = 0;                // names in the directory afterwards
  FileState others;                       // every name but the run's own
  bool original_moved = false;            // quirnel.qnl was renamed at some point
  // As a second user: the next run after this one, without faults.
  Outcome rerun = Outcome::kNothingChanged;
  std::string rerun_status;
  bool lock_left_after_rerun = false;
};

// The user a run acts as: this process's own, or (POSIX) a second one beside
// the lock a killed run of root left in the folder.
#ifdef _WIN32
struct User {};
#endif
struct Acting {
  const User* second = nullptr;
};

// A file of the user's beside the run's, and the names a run may make or
// change; nothing else in the folder may change.
constexpr char kBystander[] = "quirnel-notizen.txt";
const FileState& Bystanders() {
  static const FileState files = {{kBystander, "another program's file"}};
  return files;
}
bool RunsOwnName(const std::string& name) {
  return name == kDataFileName || name == kBackupFileName || name == kNewFileName ||
         name == kOlderKeptAs;
}
FileState Others(const FileState& files) {
  FileState others;
  for (const auto& [name, bytes] : files)
    if (!RunsOwnName(name)) others[name] = bytes;
  return others;
}

#ifndef _WIN32
// Every user may write the folder and the files; the lock file is root's, as
// a killed run of root left it.
void ShareWithASecondUser(const ScratchDirectory& dir) {
  ::chmod(dir.path().c_str(), 0777);
  for (const auto& [name, bytes] : Snapshot(dir)) ::chmod((dir / name).c_str(), 0666);
  if (!LeaveAKilledHoldersLock(dir.path(), kRoot, LockPurpose::kRun))
    ADD_FAILURE() << "no killed run's lock";
}
#endif

Result RunIn(const Start& start, FaultyFileSystem& fs, Acting as = {}) {
  ScratchDirectory dir;
  Put(dir, start.files);
  Put(dir, Bystanders());
  Result result;
  fs.after_rename = [&](const std::string& from) {
    result.original_moved = result.original_moved || from.ends_with(kDataFileName);
  };
  DataFileConversion conversion(fs);
#ifndef _WIN32
  std::optional<ActingAs> acting;
  if (as.second) {
    ShareWithASecondUser(dir);
    acting.emplace(*as.second);
    EXPECT_TRUE(acting->ok());
  }
#else
  (void)as;
#endif
  result.outcome = conversion.Run(dir.path(), result.host).outcome;
#ifndef _WIN32
  acting.reset();
#endif
  fs.after_rename = nullptr;
  result.data = Describe(dir / kDataFileName);
  result.backup = Describe(dir / kBackupFileName);
  result.kept = Describe(dir / kOlderKeptAs);
  result.fresh = Describe(dir / kNewFileName);
  const FileState after = Snapshot(dir);
  result.entries = after.size() - Others(after).size();
  result.others = Others(after);
#ifndef _WIN32
  if (as.second) {
    // The killed run's lock may stay where the fault kept this run from
    // taking it; the next run of the same user takes it over.
    result.others.erase(kLockFileName);
    const ActingAs again(*as.second);
    EXPECT_TRUE(again.ok());
    RecordingHost host;
    result.rerun = DataFileConversion().Run(dir.path(), host).outcome;
    result.rerun_status = host.status;
    result.lock_left_after_rerun = Exists(dir / kLockFileName);
  }
#endif
  return result;
}

// The run after a faulty one, as the second user: the killed run's lock never
// keeps it out, and its own lock goes with it. It converts, or says that it is
// done; after a failure that left the original in the backup (its status says
// so) and a torn file under the data file's name, it leaves that to a person.
void ExpectTheNextRunConverts(const Result& r) {
  EXPECT_NE(r.rerun_status, status::kAnotherRun);
  EXPECT_NE(r.rerun_status, status::kAnotherCheck);
  const bool torn_left = Failed(r.outcome) && r.rerun_status == status::kVersion8Damaged;
  EXPECT_TRUE(r.rerun == Outcome::kConverted || r.rerun_status == status::kAlreadyConverted ||
              r.rerun_status == status::kVersion8 || torn_left)
      << r.rerun_status << " after " << r.host.status;
  EXPECT_FALSE(r.lock_left_after_rerun) << "a lock outlived its run";
}

// What every outcome promises about the files. No older file is lost: an older
// backup that is not a copy of the data file lies under its name or under
// quirnel-1.qnb, whatever the outcome. A quirnel.neu may stay where its erase
// failed; the next run erases it.
void ExpectKeptPromise(const Start& start, const Result& r) {
  const std::string before_data = At(start.files, kDataFileName);
  const std::string before_backup = At(start.files, kBackupFileName);
  const std::string original = At(start.files, start.original_in);
  const bool resumed = start.original_in == std::string(kBackupFileName);
  const bool older_copy = !resumed && before_backup == original;
  const bool older = !resumed && before_backup != kAbsent && !older_copy;
  const std::string& status = r.host.status;
  EXPECT_EQ(r.host.disabled, 1);
  EXPECT_EQ(r.host.status_calls, 1);
  EXPECT_LE(r.entries, 2u + (r.kept != kAbsent) + (r.fresh != kAbsent)) << "no other file";
  EXPECT_TRUE(r.others == Others(Bystanders())) << "no file outside the run's own names changes";
  // A copy whose comparison failed is kept like any other older backup.
  const bool kept = r.kept != kAbsent;
  if (older) {
    EXPECT_TRUE(r.backup == before_backup || r.kept == before_backup) << "the older backup";
  } else {
    EXPECT_TRUE(!kept || (older_copy && r.kept == before_backup)) << "quirnel-1.qnb";
  }
  switch (r.outcome) {
    case Outcome::kConverted:
      EXPECT_EQ(status, kept ? status::ConvertedOlderKept(kOlderKeptAs) : status::kConverted);
      EXPECT_TRUE(r.data == ReferenceConversion(original)) << "the exact conversion";
      EXPECT_TRUE(r.backup == original) << "the original in the backup";
      EXPECT_EQ(r.fresh, kAbsent);
      break;
    case Outcome::kNothingChanged:
      EXPECT_TRUE(status.starts_with("Nichts geändert: ") || status.starts_with("Nicht nötig: "))
          << status;
      EXPECT_TRUE(r.data == before_data) << "quirnel.qnl as before";
      EXPECT_TRUE(r.backup == before_backup) << "quirnel.qnb as before";
      break;
    case Outcome::kFailedUnchanged:
    case Outcome::kFailedRestored:
      // The outcome tells whether the original had left its name.
      EXPECT_EQ(r.original_moved, r.outcome == Outcome::kFailedRestored);
      if (resumed) {
        // A failed resume leaves the backup as it was.
        EXPECT_TRUE(status.starts_with(status::kFailedRestoredBefore)) << status;
        EXPECT_TRUE(status.ends_with(status::kFailedResumedAfter)) << status;
        EXPECT_TRUE(r.backup == original) << "the original where the status says";
      } else if (status == status::FailedOlderKept(kOlderKeptAs)) {
        EXPECT_TRUE(older || older_copy);
        EXPECT_TRUE(r.data == original) << "the original under its own name";
        EXPECT_TRUE(r.kept == before_backup) << "the older backup where the status says";
      } else {
        // Both frames open alike; their ends tell them apart.
        const bool erased = status.ends_with(status::kFailedOlderErasedAfter);
        EXPECT_TRUE(!erased || older_copy) << status;
        EXPECT_TRUE(status.starts_with(status::kFailedRestoredBefore)) << status;
        EXPECT_TRUE(erased || status.ends_with(status::kFailedRestoredAfter)) << status;
        EXPECT_TRUE(r.data == original) << "the original under its own name";
        EXPECT_TRUE(r.backup == (erased ? std::string(kAbsent) : before_backup)) << "quirnel.qnb";
      }
      break;
    case Outcome::kFailedNotRestored:
      EXPECT_EQ(status, status::kFailedNotRestored);
      EXPECT_TRUE(r.backup == original) << "the original where the status says";
      break;
  }
}

void Sweep(Acting as) {
  std::size_t calls_total = 0, runs_total = 0, case_index = 0;
  const std::size_t stride = CaseStride();
  for (const Start& start : Starts()) {
    SCOPED_TRACE(start.name);
    FaultyFileSystem counter;
    Result clean = RunIn(start, counter, as);
    EXPECT_EQ(clean.outcome, start.clean) << clean.host.status;
    ExpectKeptPromise(start, clean);
    if (as.second) ExpectTheNextRunConverts(clean);

    std::size_t calls = 0, runs = 0;
    std::string counts;
    for (std::size_t o = 1; o < kFileOps; ++o) {
      const auto op = static_cast<FileOp>(o);
      calls += counter.Calls(op);
      if (counter.Calls(op) > 0)
        counts += std::string(counts.empty() ? "" : ", ") + Name(op) + " " +
                  std::to_string(counter.Calls(op));
      for (std::size_t nth = 1; nth <= counter.Calls(op); ++nth) {
        for (Mode mode : {Mode::kOnce, Mode::kFromThenOn, Mode::kEverythingFromThenOn}) {
          if (case_index++ % stride != 0) continue;
          SCOPED_TRACE(::testing::Message()
                       << Name(op) << " " << nth << ", " << kModeNames[static_cast<int>(mode)]);
          FaultyFileSystem faulty;
          Inject(faulty, op, nth, mode);
          Result r = RunIn(start, faulty, as);
          EXPECT_TRUE(faulty.Injected());
          ExpectKeptPromise(start, r);
          if (as.second) ExpectTheNextRunConverts(r);
          ++runs;
        }
      }
    }
    std::printf("%-32s %3zu calls (%s), %3zu runs\n", start.name, calls, counts.c_str(), runs);
    calls_total += calls;
    runs_total += runs;
  }
  std::printf("%-32s %3zu calls, %3zu runs\n", "all", calls_total, runs_total);
}

TEST(FaultSweep, EveryFailingCallKeepsTheOutcomesPromise) { Sweep({}); }

#ifndef _WIN32
// Regression: the lock file a killed run left kept every other user out for
// good. The sweep as nobody, in a folder every user may write, beside the
// lock file of root's killed run (mode 0644, nobody may write it): every run
// keeps its promise, and the next one converts.
TEST(FaultSweep, ASecondUserBesideAKilledRunsLockKeepsThePromise) {
  User nobody;
  if (const std::string why = WhyNoSecondUser(nobody); !why.empty()) GTEST_SKIP() << why;
  Sweep({&nobody});
}
#endif

// The way back, every call failing in turn as above, from a converted folder
// and from one taken back halfway: both files lie whole under names of the
// way back, a refusal changed nothing, and the next --zuruecknehmen ends
// taken back with both.
TEST(FaultSweep, EveryFailingCallOfATakeBackKeepsBothFiles) {
  constexpr char kDated[] = "quirnel-v8-20261218-061500.qnl";
  const TakeBackRequest request{false, "20261218-061500-abcdef", "2026-12-18 06:15:00 +01:00",
                                "qnlconv test"};
  const std::string halfway_marker = MarkerText({"", "", "", kDated, "", ""});
  const struct {
    const char* name;
    FileState files;
  } starts[] = {
      {"converted", {{kDataFileName, Converted()}, {kBackupFileName, Original()}}},
      {"taken back halfway",
       {{kDated, Converted()},
        {kBackupFileName, Original()},
        {kTakenBackMarkerName, halfway_marker}}},
  };
  auto whole = [](const FileState& files, const std::string& bytes,
                  std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (At(files, name) == bytes) return true;
    return false;
  };
  auto expect_taken_back = [&](const FileState& files) {
    EXPECT_EQ(At(files, kDataFileName), Original());
    EXPECT_EQ(At(files, kDated), Converted());
    EXPECT_EQ(At(files, kBackupFileName), kAbsent);
    EXPECT_NE(At(files, kTakenBackMarkerName), kAbsent);
  };
  auto take_back_in = [&](const FileState& files, FileSystem& fs, TakeBackResult& r) {
    ScratchDirectory dir;
    Put(dir, files);
    Put(dir, Bystanders());
    r = TakeBack(fs, dir.path(), request);
    FileState after = Snapshot(dir);
    EXPECT_EQ(At(after, kBystander), At(Bystanders(), kBystander));
    after.erase(kBystander);
    after.erase(kLockFileName);
    // The next call, with nothing failing, finishes.
    const TakeBackResult next = TakeBack(NativeFileSystem(), dir.path(), request);
    EXPECT_TRUE(next.taken_back || next.status == status::kAlreadyTakenBack) << next.status;
    expect_taken_back(Snapshot(dir));
    return after;
  };
  std::size_t case_index = 0;
  const std::size_t stride = CaseStride();
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    FaultyFileSystem counter;
    TakeBackResult clean;
    const FileState done = take_back_in(start.files, counter, clean);
    EXPECT_TRUE(clean.taken_back) << clean.status;
    expect_taken_back(done);
    std::size_t runs = 0;
    for (std::size_t o = 1; o < kFileOps; ++o) {
      const auto op = static_cast<FileOp>(o);
      for (std::size_t nth = 1; nth <= counter.Calls(op); ++nth) {
        for (Mode mode : {Mode::kOnce, Mode::kFromThenOn, Mode::kEverythingFromThenOn}) {
          if (case_index++ % stride != 0) continue;
          SCOPED_TRACE(::testing::Message()
                       << Name(op) << " " << nth << ", " << kModeNames[static_cast<int>(mode)]);
          FaultyFileSystem faulty;
          Inject(faulty, op, nth, mode);
          TakeBackResult r;
          const FileState after = take_back_in(start.files, faulty, r);
          EXPECT_TRUE(faulty.Injected());
          EXPECT_TRUE(whole(after, Original(), {kDataFileName, kBackupFileName})) << r.status;
          EXPECT_TRUE(whole(after, Converted(), {kDataFileName, kDated})) << r.status;
          for (const auto& [name, bytes] : after)
            EXPECT_TRUE(name == kDataFileName || name == kBackupFileName || name == kDated ||
                        name == kTakenBackMarkerName)
                << name;
          // A failure on the way names the state it leaves, which the next
          // call finishes; a refusal changed nothing.
          if (r.taken_back) {
            expect_taken_back(after);
          } else if (r.status != status::kTakeBackHalfway && r.status != status::kTakeBackBegun) {
            EXPECT_TRUE(r.status.starts_with("Nichts geändert: ") ||
                        r.status.starts_with("Nicht nötig: "))
                << r.status;
            EXPECT_FALSE(r.changed);
            EXPECT_EQ(after, start.files) << r.status;
          }
          ++runs;
        }
      }
    }
    std::printf("%-32s %3zu runs\n", start.name, runs);
  }
}

}  // namespace
}  // namespace qnl::testing
