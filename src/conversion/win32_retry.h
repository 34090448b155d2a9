// Win32 calls that fail for a moment, and transfers cut to a size that network
// files take. For the Win32 backend only.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "win32_wait.h"

namespace qnl::win32 {

// Errors that pass by themselves: a virus scanner or the search indexer holds a
// file that was just written or renamed for a moment, without sharing; a file
// server's connection drops and comes back (the redirector reconnects the open
// handles of SMB 2.1 and later).
inline bool MayPass(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_SEM_TIMEOUT:
    case ERROR_NETWORK_BUSY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NET_RESP:
    case ERROR_NET_WRITE_FAULT:
    case ERROR_VC_DISCONNECTED:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_CONNECTION_ABORTED:
      return true;
    default:
      return false;
  }
}

// Pauses of 20, 40, 80 ... ms, at most 500 ms each and 2 s in all.
inline constexpr DWORD kFirstPauseMs = 20;
inline constexpr DWORD kLongestPauseMs = 500;
inline constexpr DWORD kRetryBoundMs = 2000;

// The end of a call that was tried again: ERROR_SUCCESS or the last error, and
// the milliseconds paused in between, for the person who asks how long another
// program held the file.
struct Retried {
  DWORD error = ERROR_SUCCESS;
  DWORD waited_ms = 0;
};

// Calls attempt (returning ERROR_SUCCESS or its error) again while its error
// may pass, within the bound.
template <typename Attempt>
Retried Retrying(Attempt attempt) {
  Retried result;
  for (DWORD pause = kFirstPauseMs;; pause = std::min(2 * pause, kLongestPauseMs)) {
    result.error = attempt();
    if (result.error == ERROR_SUCCESS || !MayPass(result.error) ||
        result.waited_ms >= kRetryBoundMs)
      return result;
    pause = std::min(pause, kRetryBoundMs - result.waited_ms);
    Pause(pause);
    result.waited_ms += pause;
  }
}

// Windows answers ERROR_NO_SYSTEM_RESOURCES to a single ReadFile or WriteFile
// of some tens of MiB on a network file; 4 MiB always passes.
inline constexpr std::size_t kMaxTransfer = std::size_t{4} << 20;

// Moves size bytes in transfers of at most kMaxTransfer, each retried while its
// error may pass. transfer(done, ask, moved) makes one attempt at moving ask
// bytes from byte done on and sets moved; it returns ERROR_SUCCESS or its error.
// Stops early when a transfer moves nothing; done holds the bytes moved. The
// wait is that of the piece that failed, or of all pieces.
template <typename Transfer>
Retried TransferInPieces(std::size_t size, std::size_t& done, Transfer transfer) {
  done = 0;
  DWORD waited_ms = 0;
  while (done < size) {
    const auto ask = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
    DWORD moved = 0;
    const Retried piece = Retrying([&] {
      moved = 0;
      return transfer(done, ask, moved);
    });
    if (piece.error != ERROR_SUCCESS) return piece;
    waited_ms += piece.waited_ms;
    if (moved == 0) break;
    done += moved;
  }
  return {ERROR_SUCCESS, waited_ms};
}

}  // namespace qnl::win32
