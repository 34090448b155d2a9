/*
 * Turns report rows into CSV or JSON lines and appends them to a file that gets its final name at
 * the end. Begin has to come first, as it opens the handle and sets the offset; Add formats one
 * row and writes it at that offset; Finish closes the file and renames it. The three return true
 * for success, while the file calls beneath them return an error that tests true on failure.
 */
#include "report.h"

#include <cstdio>
#include <utility>

namespace qnl::cli {
namespace {

// The names stand in the order of the fields in CsvLine, 19 of each; a column added here needs its
// value at the same place there.
constexpr char kColumns[] =
    "Lauf;Zeit;Ordner;Modus;Schlüssel;Rückgabewert;Meldung;Datensätze;Rest am Ende (Bytes);"
    "Gekürzte Datensätze;"
    "quirnel.qnl (Bytes);quirnel.qnl SHA-256;quirnel.qnb (Bytes);quirnel.qnb SHA-256;"
    "Ältere .qnb;Ältere .qnb SHA-256;Systemcode;Ursache;Dauer (ms)";

// A field as Excel reads it: in quotes, with quotes doubled, where it holds a
// separator, a quote or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  // For example a;"b" becomes "a;""b""": the inner quotes are doubled and one more is put around
  // the whole.
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // The bytes are taken unsigned: where char is signed, the UTF-8 bytes from 0x80 up would be
  // negative, fall below 0x20 and be escaped as control characters.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string CsvLine(const ReportRow& r) {
  const std::string fields[] = {r.run_id,
                                r.time,
                                r.folder,
                                r.mode,
                                r.key,
                                std::to_string(r.exit_code),
                                r.text,
                                r.records,
                                r.tail_bytes,
                                r.clamped,
                                r.data_size,
                                r.data_sha256,
                                r.backup_size,
                                r.backup_sha256,
                                r.kept_name,
                                r.kept_sha256,
                                r.system_code,
                                r.cause,
                                std::to_string(r.milliseconds)};
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += ';';
    line += CsvField(field);
  }
  return line + "\r\n";
}

std::string JsonLine(const ReportRow& r) {
  // Figures arrive as text and go in without quotes, so they must be plain digits; an empty one
  // becomes null, since a name without a value is not JSON.
  const std::pair<const char*, std::string> fields[] = {
      {"lauf", JsonString(r.run_id)},
      {"zeit", JsonString(r.time)},
      {"ordner", JsonString(r.folder)},
      {"modus", JsonString(r.mode)},
      {"schluessel", JsonString(r.key)},
      {"rueckgabewert", std::to_string(r.exit_code)},
      {"meldung", JsonString(r.text)},
      {"datensaetze", r.records.empty() ? "null" : r.records},
      {"rest_bytes", r.tail_bytes.empty() ? "null" : r.tail_bytes},
      {"gekuerzte_datensaetze", r.clamped.empty() ? "null" : r.clamped},
      {"qnl_bytes", r.data_size.empty() ? "null" : r.data_size},
      {"qnl_sha256", JsonString(r.data_sha256)},
      {"qnb_bytes", r.backup_size.empty() ? "null" : r.backup_size},
      {"qnb_sha256", JsonString(r.backup_sha256)},
      {"aeltere_qnb", JsonString(r.kept_name)},
      {"aeltere_qnb_sha256", JsonString(r.kept_sha256)},
      {"systemcode", r.system_code.empty() ? "null" : r.system_code},
      {"ursache", JsonString(r.cause)},
      {"dauer_ms", std::to_string(r.milliseconds)},
  };
  std::string line;
  for (const auto& [name, value] : fields)
    line += std::string(line.empty() ? "{" : ",") + "\"" + name + "\":" + value;
  return line + "}\n";
}

}  // namespace

bool Report::Begin() {
  const std::string second = path_ + ".neu";
  // A report left by a batch that was stopped is ours to replace.
  if (fs_.NameTaken(second) && fs_.Erase(second)) return false;
  OpenedFile created = fs_.CreateNew(second);
  if (!created) return false;
  file_ = std::move(*created);
  // JSON lines have no head, so their first row goes to offset 0; in a CSV the byte order mark and
  // the column line come before it.
  const std::string head =
      format_ == Format::kCsv ? std::string("\xEF\xBB\xBF") + kColumns + "\r\n" : std::string();
  if (file_->WriteAt(0, head.data(), head.size()) || file_->Sync()) return false;
  size_ = head.size();
  return true;
}

bool Report::Add(const ReportRow& row) {
  if (!file_) return false;
  const std::string line = format_ == Format::kCsv ? CsvLine(row) : JsonLine(row);
  // size_ moves on only after both write and sync succeeded, so a row added after a failure starts
  // at the same offset.
  if (file_->WriteAt(size_, line.data(), line.size()) || file_->Sync()) return false;
  size_ += line.size();
  return true;
}

bool Report::Finish() {
  if (!file_) return false;
  // The close comes before the erasing, so a report that fails to close leaves the earlier one in
  // place.
  if (file_->Close()) return false;
  if (fs_.NameTaken(path_) && fs_.Erase(path_)) return false;
  return !fs_.RenameTo(path_ + ".neu", path_);
}

}  // namespace qnl::cli
