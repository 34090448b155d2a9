// Who holds a folder's lock: the holder writes it into the lock file through
// the lock's handle, and a run that finds the lock held reads it, as Access's
// .laccdb names the computers and users that have a database open.
#pragma once

#include <optional>
#include <string>

namespace qnl {

enum class LockPurpose { kRun, kCheck };

struct LockHolder {
  std::string computer, user;
  LockPurpose purpose = LockPurpose::kRun;
  std::string since;  // LocalDateTime() when the lock was taken
};

// This process, from now on.
LockHolder ThisProcessHolding(LockPurpose purpose);

// The lock file's text, one fact a line, for the person who opens it too.
std::string LockFileText(const LockHolder& holder);
// What a lock file's text tells; nothing for a text that does not read so.
std::optional<LockHolder> ReadLockFileText(const std::string& text);

// "Nichts geändert: Auf BUERO-2 (Meier) läuft seit 10:41 eine
// Konvertierung.", the day before the time when the lock was not taken today
// (now: LocalDateTime()).
std::string HeldBySentence(const LockHolder& holder, const std::string& now);

}  // namespace qnl
