// Cuts the power after every call of a run, on an in-memory file system that
// knows what each sync made durable, and runs the program again on every state
// the cut may leave. The original must lie intact under one of the two names at
// every cut, an older backup under its own name or a free one, and no partial
// file under quirnel.qnl; the next run must finish the conversion or, where the
// state is the finished conversion, change nothing and say where the original
// is.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "conversion.h"
#include "data_file_names.h"
#include "power_loss_file_system.h"
#include "recording_host.h"
#include "reference_conversion.h"
#include "robustness.h"
#include "sample_records.h"
#include "status_texts.h"
#include "take_back.h"

namespace qnl::testing {
namespace {

using Durability = PowerLossFileSystem::Durability;

// Unsynced changes drawn at random for each cut, on top of the fixed states.
constexpr std::size_t kSampledStates = 32;

void CutEveryCallOfARun(Durability durability) {
  const std::string original = PlausibleOldFile(180);  // three writes of the new file
  const std::string conversion = ReferenceConversion(original);
  std::string torn = conversion.substr(0, 100 * 11824);
  std::fill(torn.begin() + LossModel::kBlock * 40, torn.begin() + LossModel::kBlock * 90, '\0');
  const std::string older = PlausibleOldFile(20, 5);
  struct Scenario {
    const char* name;
    FileState before;
    bool has_older = false;  // the older backup must survive
  } scenarios[] = {
      {"data file alone", {{kDataFileName, original}}},
      {"data file, older backup", {{kDataFileName, original}, {kBackupFileName, older}}, true},
      {"data file, a copy as older backup",
       {{kDataFileName, original}, {kBackupFileName, original}}},
      {"data file, stale new file", {{kDataFileName, original}, {kNewFileName, torn}}},
      {"backup alone (resumed)", {{kBackupFileName, original}}},
      {"backup, torn new file (resumed)", {{kBackupFileName, original}, {kNewFileName, torn}}},
  };
  std::printf("%-8s %-34s %5s %7s %10s %9s\n", "order", "first run on", "cuts", "states",
              "converted", "refused");
  const char* order = durability == Durability::kPosix ? "POSIX" : "Win32";
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(std::string(order) + ", " + scenario.name);
    PowerLossFileSystem first(scenario.before, durability);
    RecordingHost host;
    ASSERT_EQ(DataFileConversion(first).Run("", host).outcome, Outcome::kConverted) << host.status;

    std::size_t states = 0, converted = 0, refused = 0;
    std::set<std::size_t> seen;  // a state left at several cuts runs once
    for (std::size_t cut = 0; cut <= first.Calls(); ++cut) {
      if (cut % CaseStride() != 0 && cut != first.Calls()) continue;
      states += first.StatesAfterPowerLoss(cut, kSampledStates, seen, [&](const FileState& state) {
        auto holds = [&](const char* name) {
          auto found = state.find(name);
          return found != state.end() && found->second == original;
        };
        const std::string where =
            "cut after call " + std::to_string(cut) + ": " + Describe(state, original, conversion);
        EXPECT_TRUE(holds(kDataFileName) || holds(kBackupFileName)) << where;
        // The data file's name holds the original or the whole conversion.
        if (state.count(kDataFileName)) {
          EXPECT_TRUE(holds(kDataFileName) || state.at(kDataFileName) == conversion) << where;
        }
        auto keeps_older = [&](const FileState& files) {
          for (const auto& [name, bytes] : files)
            if (bytes == older && name != kDataFileName) return true;
          return false;
        };
        if (scenario.has_older) {
          EXPECT_TRUE(keeps_older(state)) << where;
        }

        PowerLossFileSystem next(state);
        RecordingHost next_host;
        const Outcome outcome = DataFileConversion(next).Run("", next_host).outcome;
        const FileState after = next.Files();
        if (outcome == Outcome::kConverted) {
          ++converted;
          EXPECT_EQ(after.size(), scenario.has_older ? 3u : 2u) << where;
          EXPECT_EQ(after.count(kNewFileName), 0u) << where;
          if (scenario.has_older) {
            EXPECT_TRUE(keeps_older(after)) << where;
          }
          EXPECT_TRUE(after.count(kDataFileName) && after.at(kDataFileName) == conversion) << where;
          EXPECT_TRUE(holds(kBackupFileName) || holds(kDataFileName)) << where;
          EXPECT_TRUE(after.count(kBackupFileName) && after.at(kBackupFileName) == original)
              << where;
        } else {
          ++refused;
          EXPECT_EQ(outcome, Outcome::kNothingChanged) << where << next_host.status;
          EXPECT_TRUE(after == state) << where;
          EXPECT_TRUE(next_host.status.starts_with("Nicht nötig: ")) << where << next_host.status;
          EXPECT_TRUE(holds(kBackupFileName)) << where << next_host.status;
          EXPECT_NE(next_host.status.find("Original in quirnel.qnb."), std::string::npos)
              << where << next_host.status;
        }
      });
    }
    std::printf("%-8s %-34s %5zu %7zu %10zu %9zu\n", order, scenario.name, first.Calls() + 1,
                states, converted, refused);
  }
}

TEST(PowerLoss, EveryCutIsFinishedByTheNextRunInThePosixOrder) {
  CutEveryCallOfARun(Durability::kPosix);
}

TEST(PowerLoss, EveryCutIsFinishedByTheNextRunInTheWin32Order) {
  CutEveryCallOfARun(Durability::kWin32);
}

// The way back, cut after every call: the version-8 file and the original lie
// whole under names the next call tells apart, a run converts nothing away,
// and the next --zuruecknehmen ends taken back with both.
void CutEveryCallOfATakeBack(Durability durability) {
  const std::string original = PlausibleOldFile(90);
  const std::string conversion = ReferenceConversion(original);
  constexpr char kDated[] = "quirnel-v8-20261218-061500.qnl";
  const TakeBackRequest request{false, "20261218-061500-abcdef", "2026-12-18 06:15:00 +01:00",
                                "qnlconv test"};
  const char* order = durability == Durability::kPosix ? "POSIX" : "Win32";
  SCOPED_TRACE(order);
  PowerLossFileSystem first({{kDataFileName, conversion}, {kBackupFileName, original}}, durability);
  const TakeBackResult taken = TakeBack(first, "", request);
  ASSERT_TRUE(taken.taken_back) << taken.status;
  std::size_t states = 0;
  std::set<std::size_t> seen;
  for (std::size_t cut = 0; cut <= first.Calls(); ++cut) {
    if (cut % CaseStride() != 0 && cut != first.Calls()) continue;
    states += first.StatesAfterPowerLoss(cut, kSampledStates, seen, [&](const FileState& state) {
      const std::string where =
          "cut after call " + std::to_string(cut) + ": " + Describe(state, original, conversion);
      auto whole = [](const FileState& files, const std::string& bytes,
                      std::initializer_list<const char*> names) {
        for (const char* name : names)
          if (files.count(name) && files.at(name) == bytes) return true;
        return false;
      };
      EXPECT_TRUE(whole(state, original, {kDataFileName, kBackupFileName})) << where;
      EXPECT_TRUE(whole(state, conversion, {kDataFileName, kDated})) << where;
      if (state.count(kDataFileName)) {
        EXPECT_TRUE(whole(state, original, {kDataFileName}) ||
                    whole(state, conversion, {kDataFileName}))
            << where;
      }
      // A run may convert a folder taken back whose marker it does not heed
      // yet; it never loses either file.
      PowerLossFileSystem run(state);
      RecordingHost host;
      DataFileConversion(run).Run("", host);
      const FileState ran = run.Files();
      EXPECT_TRUE(whole(ran, original, {kDataFileName, kBackupFileName})) << where << host.status;
      EXPECT_TRUE(whole(ran, conversion, {kDataFileName, kDated})) << where << host.status;

      PowerLossFileSystem next(state);
      const TakeBackResult r = TakeBack(next, "", request);
      EXPECT_TRUE(r.taken_back || r.status == status::kAlreadyTakenBack) << where << r.status;
      const FileState after = next.Files();
      EXPECT_EQ(after.size(), 3u) << where;
      EXPECT_TRUE(whole(after, original, {kDataFileName})) << where;
      EXPECT_TRUE(whole(after, conversion, {kDated})) << where;
      EXPECT_EQ(after.count(kTakenBackMarkerName), 1u) << where;
    });
  }
  std::printf("%-8s %-34s %5zu %7zu\n", order, "take-back", first.Calls() + 1, states);
}

TEST(PowerLoss, EveryCutOfATakeBackIsFinishedByTheNext) {
  CutEveryCallOfATakeBack(Durability::kPosix);
  CutEveryCallOfATakeBack(Durability::kWin32);
}

}  // namespace
}  // namespace qnl::testing
