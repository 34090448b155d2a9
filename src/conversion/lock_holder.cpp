/*
 * Turns the holder of a lock into labelled lines of text, reads such text back, and words the
 * sentence that names the holder. Writer and reader share the same labels and purpose words, so a
 * change to one of them leaves texts written before it unreadable.
 */
#include "lock_holder.h"

#include <string_view>

#include "system_info.h"

namespace qnl {
namespace {

constexpr std::string_view kComputer = "Computer: ", kUser = "Benutzer: ", kWhat = "Vorgang: ",
                           kSince = "Seit: ";
// These words also end the sentence in HeldBySentence, so each has to fit after "eine".
constexpr std::string_view kRun = "Konvertierung", kCheck = "Prüfung";

}  // namespace

LockHolder ThisProcessHolding(LockPurpose purpose) {
  return {ComputerName(), UserName(), purpose, LocalDateTime()};
}

std::string LockFileText(const LockHolder& holder) {
  std::string text;
  text.append(kComputer).append(holder.computer).append("\r\n");
  text.append(kUser).append(holder.user).append("\r\n");
  text.append(kWhat).append(holder.purpose == LockPurpose::kCheck ? kCheck : kRun).append("\r\n");
  text.append(kSince).append(holder.since).append("\r\n");
  return text;
}

std::optional<LockHolder> ReadLockFileText(const std::string& text) {
  LockHolder holder;
  bool has_what = false, has_since = false;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // With the \r left on, the purpose would match neither word and the whole text would be
    // refused.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(kComputer)) {
      holder.computer = line.substr(kComputer.size());
    } else if (line.starts_with(kUser)) {
      holder.user = line.substr(kUser.size());
    } else if (line.starts_with(kWhat)) {
      const std::string_view what = line.substr(kWhat.size());
      if (what != kRun && what != kCheck) return std::nullopt;
      holder.purpose = what == kCheck ? LockPurpose::kCheck : LockPurpose::kRun;
      has_what = true;
    } else if (line.starts_with(kSince)) {
      holder.since = line.substr(kSince.size());
      // HeldBySentence cuts the date and time out by position, and substr throws when it starts
      // past the end.
      has_since = holder.since.size() >= 16;  // "2026-12-18 10:41"
    }
  }
  // The user may be missing; the sentence then leaves out the brackets.
  if (!has_what || !has_since || holder.computer.empty()) return std::nullopt;
  return holder;
}

std::string HeldBySentence(const LockHolder& holder, const std::string& now) {
  std::string since = holder.since.substr(11, 5);
  // The first ten characters are the date: "2026-12-18 10:41" read a day later gives "18.12.2026
  // 10:41", on the same day "10:41".
  if (now.compare(0, 10, holder.since, 0, 10) != 0)
    since = holder.since.substr(8, 2) + "." + holder.since.substr(5, 2) + "." +
            holder.since.substr(0, 4) + " " + since;
  std::string text = "Nichts geändert: Auf " + holder.computer;
  if (!holder.user.empty()) text += " (" + holder.user + ")";
  text += " läuft seit " + since + " eine ";
  text += holder.purpose == LockPurpose::kCheck ? kCheck : kRun;
  return text + ".";
}

}  // namespace qnl
