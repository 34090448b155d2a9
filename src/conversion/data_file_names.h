// The names a run works with, relative to the data folder.
#pragma once

namespace qnl {

inline constexpr char kDataFileName[] = "quirnel.qnl";
inline constexpr char kBackupFileName[] = "quirnel.qnb";
// The new file until it is complete: the file list (*.*qnl) does not show it
// and the old program does not open it.
inline constexpr char kNewFileName[] = "quirnel.neu";
// The forecast's file while quirnel.neu is taken. It leaves no name now; one
// an older version's killed forecast left is the next run's to erase.
inline constexpr char kProbeFileName[] = "quirnel-pruefung.neu";
// What a take-back leaves: the marker that keeps the folder taken back (while
// it lies there, no run converts), and the start of the dated name the
// version-8 file keeps (quirnel-v8-JJJJMMTT-HHMMSS.qnl).
inline constexpr char kTakenBackMarkerName[] = "quirnel.zurueck";
inline constexpr char kVersion8NamePrefix[] = "quirnel-v8-";

}  // namespace qnl
