// Transfers on Win32: which errors are waited out, the pieces a transfer is
// cut into, with faults injected into each attempt, and how the waits are
// made.
#include "win32_retry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "file_system.h"
#include "scratch_directory.h"

namespace qnl::win32 {
namespace {

TEST(Win32Retry, WaitsOutPassingErrorsOnly) {
  for (DWORD error :
       {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED, ERROR_NETNAME_DELETED,
        ERROR_UNEXP_NET_ERR, ERROR_SEM_TIMEOUT, ERROR_NETWORK_BUSY, ERROR_DEV_NOT_EXIST,
        ERROR_BAD_NET_RESP, ERROR_VC_DISCONNECTED, ERROR_NETWORK_UNREACHABLE})
    EXPECT_TRUE(MayPass(error)) << error;
  // A full disk, a missing file, a broken disk and a bad call stay as they are.
  for (DWORD error : {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, ERROR_FILE_NOT_FOUND, ERROR_CRC,
                      ERROR_INVALID_HANDLE, ERROR_NO_SYSTEM_RESOURCES})
    EXPECT_FALSE(MayPass(error)) << error;
}

// One attempt as the transfer sees it.
struct Attempt {
  std::size_t done;
  DWORD ask;
};

TEST(Win32Retry, TransfersInPiecesOfAtMostFourMiBAndRepeatsAFailedPieceWhole) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t fail_at;  // the attempt that fails (0 for none)
    int failures;         // times in a row
    DWORD error;
    DWORD result;
    DWORD waited_ms;  // the pauses before the attempts that followed a failure
    std::size_t done;
    std::size_t attempts;
  } cases[] = {
      {"nothing", 0, 0, 0, 0, ERROR_SUCCESS, 0, 0, 0},
      {"one piece", 4 * kMiB, 0, 0, 0, ERROR_SUCCESS, 0, 4 * kMiB, 1},
      {"three pieces", 9 * kMiB, 0, 0, 0, ERROR_SUCCESS, 0, 9 * kMiB, 3},
      {"the network drops twice", 9 * kMiB, 2, 2, ERROR_NETNAME_DELETED, ERROR_SUCCESS,
       kFirstPauseMs * 3, 9 * kMiB, 5},
      {"a full disk is no passing error", 9 * kMiB, 2, 1, ERROR_DISK_FULL, ERROR_DISK_FULL, 0,
       4 * kMiB, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Attempt> attempts;
    int failed = 0;
    std::size_t done = 0;
    const Retried result =
        TransferInPieces(c.size, done, [&](std::size_t at, DWORD ask, DWORD& moved) -> DWORD {
          attempts.push_back({at, ask});
          if (attempts.size() >= c.fail_at && c.fail_at != 0 && failed < c.failures) {
            ++failed;
            moved = ask / 2;  // a piece that failed may have moved some bytes
            return c.error;
          }
          moved = ask;
          return ERROR_SUCCESS;
        });
    EXPECT_EQ(result.error, c.result);
    EXPECT_EQ(result.waited_ms, c.waited_ms);
    EXPECT_EQ(done, c.done);
    ASSERT_EQ(attempts.size(), c.attempts);
    std::size_t expected_at = 0;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
      EXPECT_LE(attempts[i].ask, kMaxTransfer);
      const bool repeat = i > 0 && attempts[i].done == attempts[i - 1].done;
      if (!repeat && i > 0) expected_at += attempts[i - 1].ask;
      EXPECT_EQ(attempts[i].done, expected_at) << "attempt " << i;
    }
  }
}

// A short read at the end of the file stops the transfer; a network that
// stays gone ends it after about 2 s with its error.
TEST(Win32Retry, StopsAtTheEndOfTheFileAndGivesUpAfterTheBound) {
  std::size_t done = 0;
  int calls = 0;
  EXPECT_EQ(TransferInPieces(10, done,
                             [&](std::size_t, DWORD ask, DWORD& moved) -> DWORD {
                               moved = ++calls == 1 ? ask - 4 : 0;
                               return ERROR_SUCCESS;
                             })
                .error,
            ERROR_SUCCESS);
  EXPECT_EQ(done, 6u);
  EXPECT_EQ(calls, 2);

  const auto start = std::chrono::steady_clock::now();
  calls = 0;
  const Retried gone = TransferInPieces(10, done, [&](std::size_t, DWORD, DWORD&) -> DWORD {
    ++calls;
    return ERROR_SEM_TIMEOUT;
  });
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(gone.error, ERROR_SEM_TIMEOUT);
  EXPECT_EQ(gone.waited_ms, kRetryBoundMs);  // what the cause line reports
  EXPECT_EQ(done, 0u);
  EXPECT_GE(waited, std::chrono::milliseconds(kRetryBoundMs));
  EXPECT_LT(waited, std::chrono::milliseconds(kRetryBoundMs + 1500));
  EXPECT_GT(calls, 3);
}

// A waiter that notes what the backend asks of it.
struct NotingWaiter final : Waiter {
  std::vector<DWORD> pauses;
  int awaited = 0;
  void Pause(DWORD ms) override { pauses.push_back(ms); }
  DWORD Await(const std::function<DWORD()>& call) override {
    ++awaited;
    return call();
  }
};

// A window program installs a waiter so that its window answers during the
// backend's waits: every pause between retries and the flush go through it,
// and none while it is not installed.
TEST(Win32Wait, PausesAndTheFlushGoThroughTheInstalledWaiter) {
  NotingWaiter waiter;
  int calls = 0;
  {
    const ScopedWaiter installed(waiter);
    const Retried held =
        Retrying([&]() -> DWORD { return ++calls < 4 ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS; });
    EXPECT_EQ(held.error, ERROR_SUCCESS);
    EXPECT_EQ(waiter.pauses, (std::vector<DWORD>{20, 40, 80}));
    EXPECT_EQ(held.waited_ms, 140u);

    qnl::testing::ScratchDirectory dir;
    auto file = NativeFileSystem().CreateNew(dir / "quirnel.neu");
    ASSERT_TRUE(file) << file.error().code;
    ASSERT_FALSE((*file)->WriteAt(0, "abc", 3));
    EXPECT_FALSE((*file)->Sync());
    EXPECT_EQ(waiter.awaited, 1) << "the flush, which may take long on a share";
    IgnoreFailure((*file)->Close());
  }
  const auto start = std::chrono::steady_clock::now();
  calls = 0;
  const Retried slept =
      Retrying([&]() -> DWORD { return ++calls < 2 ? ERROR_SHARING_VIOLATION : 0; });
  EXPECT_EQ(slept.waited_ms, 20u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
  EXPECT_EQ(waiter.pauses.size(), 3u) << "no waiter installed: the backend sleeps";
}

}  // namespace
}  // namespace qnl::win32
