// The names a run works with, relative to the data folder.
#pragma once

namespace qnl {

inline constexpr char kDataFileName[] = "quirnel.qnl";
inline constexpr char kBackupFileName[] = "quirnel.qnb";
// The new file until it is complete: the file list (*.*qnl) does not show it
// and the old program does not open it.
inline constexpr char kNewFileName[] = "quirnel.neu";

}  // namespace qnl
