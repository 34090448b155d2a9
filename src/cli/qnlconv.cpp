// qnlconv ORDNER: the conversion from the command line, as if
// "Konvertieren" had been pressed in that directory with quirnel.qnl selected.
// With --pruefen it tells what such a run would do and changes nothing.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "qnlconv.h"

#include "all_status_texts.h"
#include "conversion.h"
#include "data_file_names.h"
#include "fallback_log_folder.h"
#include "format_facts.h"
#include "path_join.h"
#include "progress_display.h"
#include "recorded_run.h"
#include "records.h"
#include "report.h"
#include "run_log.h"
#include "sha256.h"
#include "status_texts.h"
#include "system_info.h"
#include "version.h"

namespace {

constexpr char kVersion[] = "qnlconv " QNL_VERSION "\n";

constexpr char kHelp[] =
    "Aufruf: qnlconv [--pruefen] [--als-alt] ORDNER\n"
    "        qnlconv [--pruefen] [--bericht DATEI] [--liste DATEI] ORDNER …\n"
    "\n"
    "Konvertiert die Datendatei quirnel.qnl der Versionen 3.xx und 4.xx im\n"
    "ORDNER in das Format der Version 8 (im aktuellen Ordner: qnlconv .).\n"
    "Das Original bleibt als quirnel.qnb erhalten. Jede Konvertierung schreibt\n"
    "einen kurzen Bericht an das Ende von quirnel-konverter.log im ORDNER.\n"
    "Strg+C bricht eine Konvertierung ab, ehe sie quirnel.qnl ändert.\n"
    "\n"
    "  -p, --pruefen   nur prüfen: zeigt, was eine Konvertierung tun würde\n"
    "                  (Datensätze, Größe der neuen Datei, freier Speicherplatz,\n"
    "                  quirnel.qnb, Ergebnis), mit den Rechten dessen, der es\n"
    "                  aufruft: öffnet quirnel.qnl zum Schreiben, legt eine\n"
    "                  Datei im ORDNER an und löscht sie wieder; ändert sonst\n"
    "                  nichts. Unter Windows auch /p, /pruefen, --prüfen.\n"
    "  --als-alt       für die IT: konvertiert quirnel.qnl auch, wenn die\n"
    "                  Prüfung sie für Version 8, beschädigt oder nicht sicher\n"
    "                  erkannt hält; das Original bleibt als quirnel.qnb, das\n"
    "                  Protokoll nennt, was die Prüfung ergab. Nie, wenn\n"
    "                  quirnel.qnl die Konvertierung von quirnel.qnb ist.\n"
    "  --bericht DATEI       mehrere ORDNER nacheinander, je eine Zeile in DATEI\n"
    "                        (CSV für Excel: UTF-8, Semikolon); am Ende eine\n"
    "                        Zusammenfassung, der Rückgabewert ist der schwerste\n"
    "  --bericht-json DATEI  dasselbe als eine JSON-Zeile je Ordner\n"
    "  --liste DATEI         die ORDNER aus DATEI, einer je Zeile (UTF-8)\n"
    "  --fortschritt         je Zehntel der Arbeit eine Zeile auf die\n"
    "                        Fehlerausgabe, auch wenn sie umgeleitet ist\n"
    "  -h, --help, /?  diese Hilfe anzeigen\n"
    "  --version       Versionsnummer anzeigen\n"
    "\n"
    "Rückgabewert (ERRORLEVEL), mit --pruefen der, den die Konvertierung hätte:\n"
    "  0 konvertiert (auch: unterbrochene Konvertierung abgeschlossen)\n"
    "  1 nicht nötig (schon konvertiert, schon Version 8)\n"
    "  2 fehlgeschlagen, Original unverändert oder wiederhergestellt\n"
    "  3 fehlgeschlagen, Original nicht unter seinem Namen (die Meldung sagt, wo)\n"
    "  4 falscher Aufruf (nichts geändert: kein ORDNER, ein Ordner, den es nicht\n"
    "    gibt, eine Datei statt eines Ordners, eine unbekannte Angabe)\n"
    "  5 nichts geändert, vor Ort behebbar (Datei offen, andere Konvertierung,\n"
    "    Rechte, Speicherplatz, VirtualStore, ein Verweis oder Name im Weg)\n"
    "  6 nichts geändert, die Datei lässt sich so nicht konvertieren (keine\n"
    "    quirnel.qnl, fremdes oder beschädigtes Format)\n"
    "  7 mit Strg+C abgebrochen, nichts geändert\n"
    "\n"
    "Groß- und Kleinschreibung der Angaben spielen keine Rolle.\n"
    "Im Konsolenfenster erscheinen Umlaute richtig; in eine Datei oder an ein\n"
    "anderes Programm umgeleitet, ist die Ausgabe UTF-8. Per Doppelklick\n"
    "gestartet, ändert qnlconv nichts: Dafür ist Zaruvaduzedodo8_00.exe da.\n"
    "In einem eigenen Konsolenfenster wartet es am Ende auf eine Taste.\n";

constexpr char kUsage[] =
    "Aufruf: qnlconv [--pruefen] ORDNER\n"
    "Im aktuellen Ordner: qnlconv .   Hilfe: qnlconv --help\n";

// How a run shows its progress on the error stream: not at all, in one line
// rewritten in place on a terminal, or a line for each tenth of the work for a
// log that a scheduler keeps (--fortschritt).
enum class Progress { kNone, kInPlace, kTenths };

class CommandLineHost final : public qnl::ConversionHost {
 public:
  explicit CommandLineHost(Progress progress) : tenths_(progress == Progress::kTenths) {
    if (progress == Progress::kInPlace) progress_.emplace(qnl::ProgressDisplay::Clock::now());
  }

  std::u16string StageNotes(const std::u16string& text) override {
    return staging_.StageNotes(text);
  }
  // The status is printed from the run's result.
  void SetStatus(const std::string& /*text*/) override {}
  void DisableConvert() override {}
  // One line on the terminal, rewritten in place.
  void ShowProgress(std::uint64_t done, std::uint64_t total) override {
    if (tenths_ && total > 0 && done * 10 / total > tenths_shown_) {
      tenths_shown_ = done * 10 / total;
      qnl::cli::Write(qnl::cli::Stream::kErrors, qnl::ProgressText(done, total) + "\n");
    }
    if (!progress_) return;
    if (auto text = progress_->Update(done, total, qnl::ProgressDisplay::Clock::now())) {
      line_open_ = done < total;
      qnl::cli::Write(qnl::cli::Stream::kErrors, "\r" + *text + (line_open_ ? "" : "\n"));
    }
  }
  bool CancelRequested() override { return qnl::cli::InterruptRequested(); }
  // Ends a progress line that a stop left unfinished.
  void EndProgress() {
    if (line_open_) qnl::cli::Write(qnl::cli::Stream::kErrors, "\n");
    line_open_ = false;
  }

 private:
  qnl::TextControlStager staging_;
  std::optional<qnl::ProgressDisplay> progress_;
  bool tenths_;
  std::uint64_t tenths_shown_ = 0;
  bool line_open_ = false;
};

constexpr int kUsageError = qnl::exit_code::kWrongCall;

constexpr bool kWindows = qnl::kPathSeparator == '\\';

// Options are read without regard to case, the umlauts of German included:
// --PRÜFEN is --prüfen.
std::string Lowered(const std::string& argument) {
  std::string lower = argument;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char& c = lower[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (c == '\xC3' && i + 1 < lower.size()) {
      // Ä Ö Ü in UTF-8 are C3 84, C3 96, C3 9C; their small letters lie 0x20 higher.
      char& next = lower[i + 1];
      if (next == '\x84' || next == '\x96' || next == '\x9C') next = static_cast<char>(next + 0x20);
      ++i;
    }
  }
  return lower;
}

bool AsksForHelp(const std::string& argument) {
  const std::string lower = Lowered(argument);
  return lower == "--help" || lower == "-h" || lower == "/?";
}

bool AsksForVersion(const std::string& argument) { return Lowered(argument) == "--version"; }

// On Windows a slash starts an option too; elsewhere it starts a path.
bool AsksForCheck(const std::string& argument) {
  const std::string lower = Lowered(argument);
  if (lower == "--pruefen" || lower == "-p" || lower == "--prüfen") return true;
  return kWindows && (lower == "/p" || lower == "/pruefen" || lower == "/prüfen");
}

bool LooksLikeOption(const std::string& argument) {
  return argument.starts_with('-') || (kWindows && argument.starts_with('/'));
}

// "C:\Pfad\" reaches a Windows program as C:\Pfad": the backslash escaped the
// closing quote, and cmd keeps the blank before a redirection inside it
// ("C:\Pfad\" > bericht.txt gives C:\Pfad" ). No Windows name ends in a blank
// or holds a quote.
std::string FolderGiven(std::string argument) {
  if (!kWindows) return argument;
  while (argument.ends_with(' ')) argument.pop_back();
  if (argument.ends_with('"')) argument.pop_back();
  return argument;
}

using qnl::status::GroupedDigits;

// 14780000 as "14,1 MB (14.780.000 Bytes)": MB and GB of 2^20 and 2^30 bytes,
// as the window counts them.
std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMB = std::uint64_t{1} << 20, kGB = std::uint64_t{1} << 30;
  const bool in_gb = bytes >= kGB;
  const std::uint64_t unit = in_gb ? kGB : kMB;
  const std::uint64_t tenths = (bytes * 10 + unit / 2) / unit;
  return GroupedDigits(tenths / 10) + "," + std::to_string(tenths % 10) + (in_gb ? " GB" : " MB") +
         " (" + GroupedDigits(bytes) + " Bytes)";
}

// How one folder ended, for the exit code and the report.
struct FolderEnd {
  int exit_code = qnl::exit_code::kWrongCall;
  std::string key, text;
  std::string records;
  qnl::FileFailure cause;
  std::string run_id, kept_name;
  qnl::FormatFacts facts;
  std::string original_sha256;  // where the run read the original whole
};

// What a run would do, one fact a line.
FolderEnd Check(const std::string& directory, bool as_old) {
  qnl::DataFileConversion conversion;
  if (as_old) conversion.OverruleFormatCheck();
  const qnl::DataFileConversion::Forecast forecast = conversion.Check(directory);
  // Ctrl+C waits for the forecast, which is short, to let its lock and its
  // file go; then no verdict, as for a stopped run.
  if (qnl::cli::InterruptRequested()) {
    qnl::cli::Write(qnl::cli::Stream::kOutput, std::string(qnl::status::kCancelled) + "\n");
    const qnl::status::StatusKey key = qnl::status::KeyOfStatus(qnl::status::kCancelled);
    return {key.exit_code, key.key, qnl::status::kCancelled, {}, {}, {}, {}, {}, {}};
  }
  std::string out = "Ordner: " + qnl::cli::AbsoluteDirectory(directory) + "\n";
  const bool converts = forecast.outcome == qnl::Outcome::kConverted;
  // What becomes of a file under the backup name, when the run would convert.
  std::string backup = forecast.has_backup ? "vorhanden" : "keine";
  if (converts && forecast.finishes_interrupted_run)
    backup += " (Original, bleibt)";
  else if (converts && forecast.older_backup_erased)
    backup += ", wird gelöscht (gleicher Inhalt wie quirnel.qnl)";
  else if (converts && !forecast.older_kept_as.empty())
    backup += ", bleibt als " + forecast.older_kept_as + " erhalten";
  out += "quirnel.qnb: " + backup + "\n";
  if (converts) {
    out += "Datensätze: " + GroupedDigits(static_cast<std::uint64_t>(forecast.records)) + "\n";
    for (const std::string& fact : qnl::FactLines(forecast.facts)) out += fact + "\n";
    out += "Neue Datei: " + SizeText(forecast.new_size) + "\n";
  }
  out += "Freier Speicherplatz: " +
         (forecast.free_bytes ? SizeText(*forecast.free_bytes) : "unbekannt") + "\n";
  if (!forecast.format_overruled.empty())
    out += "Prüfung übergangen (--als-alt): " + forecast.format_overruled + "\n";
  out += "Ergebnis: ";
  if (forecast.outcome != qnl::Outcome::kConverted)
    out += forecast.status;
  else if (forecast.finishes_interrupted_run)
    out += "würde die unterbrochene Konvertierung abschließen";
  else
    out += "würde konvertieren";
  qnl::cli::Write(qnl::cli::Stream::kOutput, out + "\n");
  if (!forecast.held_by.empty())
    qnl::cli::Write(qnl::cli::Stream::kErrors, "qnlconv: " + forecast.held_by + "\n");
  if (forecast.cause)
    qnl::cli::Write(qnl::cli::Stream::kErrors,
                    "qnlconv: Ursache: " + Describe(forecast.cause) + "\n");
  if (!forecast.exception.empty())
    qnl::cli::Write(qnl::cli::Stream::kErrors, "qnlconv: Ausnahme: " + forecast.exception + "\n");
  FolderEnd end;
  end.cause = forecast.cause;
  if (converts) {
    end.exit_code = qnl::exit_code::kConverted;
    end.key = forecast.finishes_interrupted_run ? "WUERDE_ABSCHLIESSEN" : "WUERDE_KONVERTIEREN";
    end.text = forecast.finishes_interrupted_run
                   ? "würde die unterbrochene Konvertierung abschließen"
                   : "würde konvertieren";
    end.records = std::to_string(forecast.records);
    end.kept_name = forecast.older_kept_as;
    end.facts = forecast.facts;
  } else {
    const qnl::status::StatusKey key = qnl::status::KeyOfStatus(forecast.status);
    end.exit_code = key.exit_code;
    end.key = key.key;
    end.text = forecast.status;
  }
  return end;
}

// The run in directory, as "Konvertieren" does it, and its words; the folder
// among them unless the caller named it already.
FolderEnd Convert(const std::string& directory, Progress progress, bool as_old,
                  bool folder_named = false) {
  CommandLineHost host(progress);
  qnl::DataFileConversion conversion;
  if (as_old) conversion.OverruleFormatCheck();
  const qnl::RunPlace place{directory, qnl::cli::AbsoluteDirectory(directory),
                            qnl::FallbackLogDirectory};
  const qnl::RunResult result =
      qnl::RunAndRecord(conversion, qnl::NativeFileSystem(), place, host, "qnlconv " QNL_VERSION);
  host.EndProgress();
  std::string out = result.status + "\n";
  // Told where there is something the figures hide; the format line is in the log.
  const std::vector<std::string> facts = qnl::FactLines(result.facts);
  if (result.outcome == qnl::Outcome::kConverted)
    for (std::size_t i = 1; i < facts.size(); ++i) out += facts[i] + "\n";
  // The window shows the status beside its own directory; here the user may
  // have meant another one.
  if (result.ended_without_data_file && !folder_named) out += "Ordner: " + place.shown + "\n";
  qnl::cli::Write(qnl::cli::Stream::kOutput, out);
  // For whoever helps: what the system refused, in its words, also behind a
  // refusal whose text gives no reason.
  std::string errors;
  if (!result.held_by.empty()) errors += "qnlconv: " + result.held_by + "\n";
  if (result.cause) errors += "qnlconv: Ursache: " + Describe(result.cause) + "\n";
  if (!result.exception.empty()) errors += "qnlconv: Ausnahme: " + result.exception + "\n";
  if (result.unlocked) errors += "qnlconv: Ohne Ordnersperre: " + Describe(result.unlocked) + "\n";
  if (!result.format_overruled.empty())
    errors += "qnlconv: Prüfung übergangen (--als-alt): " + result.format_overruled + "\n";
  if (!result.log_place.empty()) errors += "qnlconv: " + result.log_place + "\n";
  if (!errors.empty()) qnl::cli::Write(qnl::cli::Stream::kErrors, errors);
  const qnl::status::StatusKey key = qnl::status::KeyOfStatus(result.status);
  FolderEnd end{key.exit_code,         key.key,       result.status,        {},
                result.cause,          result.run_id, result.older_kept_as, result.facts,
                result.original_sha256};
  if (result.records_total > 0) end.records = std::to_string(result.records_done);
  return end;
}

// The refusal of a folder that is none, or "" for a folder.
std::string NotAFolder(const std::string& directory) {
  switch (qnl::cli::KindOfPath(directory)) {
    case qnl::cli::PathKind::kFolder:
      return "";
    case qnl::cli::PathKind::kFile:
      return "„" + directory + "“ ist eine Datei, kein Ordner.";
    case qnl::cli::PathKind::kNone:
      break;
  }
  return "Ordner „" + directory + "“ nicht gefunden.";
}

// The more severe of two exit codes, for a call over many folders: the
// original not under its name first, then a failure, a stop, what can be
// mended, what cannot be converted, a folder not found, not needed, done.
int MoreSevere(int a, int b) {
  constexpr int kOrder[] = {3, 2, 7, 5, 6, 4, 1, 0};
  for (int code : kOrder)
    if (a == code || b == code) return code;
  return a;
}

// "2026-12-15T14:07:52+01:00" from "2026-12-15 14:07:52 +01:00".
std::string IsoTime(std::string local) {
  if (local.size() > 19) local.erase(19, 1);
  if (local.size() > 10) local[10] = 'T';
  return local;
}

// The folders of a list file: one a line, UTF-8, a byte order mark allowed,
// blank lines skipped.
std::optional<std::vector<std::string>> ReadFolderList(const std::string& path) {
  qnl::OpenedFile opened = qnl::NativeFileSystem().OpenForReading(path);
  if (!opened) return std::nullopt;
  const qnl::FileResult<std::uint64_t> size = (*opened)->Size();
  if (!size || *size > (std::uint64_t{16} << 20)) return std::nullopt;
  std::string text(static_cast<std::size_t>(*size), '\0');
  std::size_t got = 0;
  if ((*opened)->ReadAt(0, text.data(), text.size(), got) || got != text.size())
    return std::nullopt;
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<std::string> folders;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) folders.push_back(line);
    from = end + 1;
  }
  return folders;
}

std::string ListedBytes(const std::string& name) {
  const qnl::FileResult<std::uint64_t> size = qnl::NativeFileSystem().ListedSize(name);
  return size ? std::to_string(*size) : "";
}

// The folders one after another, each under its own lock and with its own log
// entry; one row each in the report, and a summary at the end. Ctrl+C stops
// after the folder under way.
int RunMany(const std::vector<std::string>& folders, bool check, bool as_old,
            const std::optional<std::string>& report_path, qnl::cli::Report::Format format,
            Progress progress) {
  using qnl::cli::Stream;
  using qnl::cli::Write;
  qnl::FileSystem& fs = qnl::NativeFileSystem();
  std::optional<qnl::cli::Report> report;
  if (report_path) {
    report.emplace(fs, *report_path, format);
    if (!report->Begin()) {
      Write(Stream::kErrors, "qnlconv: Bericht „" + *report_path +
                                 "“ lässt sich nicht anlegen; nichts konvertiert.\n");
      return kUsageError;
    }
  }
  qnl::cli::CatchInterrupt();
  int worst = qnl::exit_code::kConverted;
  int counts[8] = {};
  for (const std::string& folder : folders) {
    const auto started = std::chrono::steady_clock::now();
    qnl::cli::ReportRow row;
    row.time = IsoTime(qnl::LocalDateTime());
    row.folder = qnl::cli::AbsoluteDirectory(folder);
    row.mode = check ? "Prüfung" : "Konvertierung";
    const std::string refusal = NotAFolder(folder);
    // The check names its folder itself.
    if (!check || !refusal.empty()) Write(Stream::kOutput, "Ordner: " + row.folder + "\n");
    FolderEnd end;
    if (!refusal.empty()) {
      end.key = "ORDNER_FEHLT";
      end.text = refusal;
      Write(Stream::kOutput, refusal + "\n");
    } else {
      end = check ? ::Check(folder, as_old) : Convert(folder, progress, as_old, true);
      if (check) Write(Stream::kOutput, "\n");
    }
    row.run_id = end.run_id.empty() ? qnl::NewRunId(qnl::LocalDateTime()) : end.run_id;
    row.key = end.key;
    row.exit_code = end.exit_code;
    row.text = end.text;
    row.records = end.records;
    if (end.cause) {
      row.system_code = std::to_string(end.cause.error.code);
      row.cause = Describe(end.cause);
    }
    if (report) {
      const std::string data = qnl::JoinPath(folder, qnl::kDataFileName);
      const std::string backup = qnl::JoinPath(folder, qnl::kBackupFileName);
      row.data_size = ListedBytes(data);
      row.backup_size = ListedBytes(backup);
      if (!row.data_size.empty()) row.data_sha256 = qnl::FileSha256(fs, data);
      // A run that converted read its original whole, now quirnel.qnb.
      if (end.exit_code == qnl::exit_code::kConverted && !end.original_sha256.empty())
        row.backup_sha256 = end.original_sha256;
      else if (!row.backup_size.empty())
        row.backup_sha256 = qnl::FileSha256(fs, backup);
      if (end.facts.known) {
        row.tail_bytes = std::to_string(end.facts.tail);
        row.clamped = std::to_string(end.facts.clamped);
      }
      if (!end.kept_name.empty() && !check) {
        row.kept_name = end.kept_name;
        row.kept_sha256 = qnl::FileSha256(fs, qnl::JoinPath(folder, end.kept_name));
      } else if (!end.kept_name.empty()) {
        row.kept_name = end.kept_name;
      }
      row.milliseconds =
          static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count());
      if (!report->Add(row)) {
        Write(Stream::kErrors, "qnlconv: Bericht „" + *report_path + "“: Schreibfehler.\n");
        worst = qnl::exit_code::kFailedInPlace;
        break;
      }
    }
    worst = MoreSevere(worst, end.exit_code);
    ++counts[end.exit_code];
    if (qnl::cli::InterruptRequested()) break;
  }
  if (report && !report->Finish())
    Write(Stream::kErrors,
          "qnlconv: Bericht „" + *report_path + "“ lässt sich nicht abschließen.\n");
  std::string summary = "Zusammenfassung: " + std::to_string(counts[0]) + " konvertiert, " +
                        std::to_string(counts[1]) + " nicht nötig, " + std::to_string(counts[5]) +
                        " behebbar, " + std::to_string(counts[6]) + " nicht konvertierbar, " +
                        std::to_string(counts[2] + counts[3]) + " fehlgeschlagen";
  if (counts[4] > 0) summary += ", " + std::to_string(counts[4]) + " kein Ordner";
  if (counts[7] > 0) summary += ", abgebrochen";
  Write(Stream::kOutput, summary + "\n");
  return worst;
}

}  // namespace

namespace qnl::cli {

const char kOwnConsoleText[] =
    "qnlconv ist für die Eingabeaufforderung und hat nichts geändert.\n"
    "Zum Konvertieren starten Sie bitte Zaruvaduzedodo8_00.exe.\n"
    "\n"
    "Weiter mit einer beliebigen Taste …";

const char kPressAKeyText[] = "\nWeiter mit einer beliebigen Taste …";

int Run(const std::vector<std::string>& arguments, bool show_progress) {
  if (arguments.size() == 1 && AsksForHelp(arguments[0])) {
    Write(Stream::kOutput, kHelp);
    return 0;
  }
  if (arguments.size() == 1 && AsksForVersion(arguments[0])) {
    Write(Stream::kOutput, kVersion);
    return 0;
  }
  bool check = false;
  bool as_old = false;  // --als-alt: the format check is overruled
  Progress progress = show_progress ? Progress::kInPlace : Progress::kNone;
  std::vector<std::string> folders;
  std::optional<std::string> report_path, list_path;
  Report::Format format = Report::Format::kCsv;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string lower = Lowered(argument);
    const bool takes_file = lower == "--bericht" || lower == "--bericht-json" || lower == "--liste";
    if (takes_file && i + 1 == arguments.size()) {
      Write(Stream::kErrors,
            "qnlconv: „" + argument + "“ braucht eine DATEI. Hilfe: qnlconv --help\n");
      return kUsageError;
    }
    if (AsksForCheck(argument) && !check) {
      check = true;
    } else if (lower == "--als-alt" && !as_old) {
      as_old = true;
    } else if (lower == "--fortschritt") {
      if (!show_progress) progress = Progress::kTenths;
    } else if (takes_file && lower != "--liste" && !report_path) {
      report_path = arguments[++i];
      if (lower == "--bericht-json") format = Report::Format::kJsonLines;
    } else if (lower == "--liste" && !list_path) {
      list_path = arguments[++i];
    } else if (AsksForHelp(argument) || AsksForVersion(argument)) {
      std::string text = "qnlconv: „" + argument + "“ steht allein, ohne ORDNER: qnlconv ";
      text += argument + "\n";
      Write(Stream::kErrors, text);
      return kUsageError;
    } else if (LooksLikeOption(argument)) {
      Write(Stream::kErrors,
            "qnlconv: Unbekannte Angabe „" + argument + "“. Hilfe: qnlconv --help\n");
      return kUsageError;
    } else {
      folders.push_back(FolderGiven(argument));
    }
  }
  if (list_path) {
    std::optional<std::vector<std::string>> listed = ReadFolderList(*list_path);
    if (!listed) {
      Write(Stream::kErrors, "qnlconv: Liste „" + *list_path + "“ lässt sich nicht lesen.\n");
      return kUsageError;
    }
    for (std::string& folder : *listed) folders.push_back(FolderGiven(std::move(folder)));
  }
  // Never the current folder by default: a call without one only asks.
  if (folders.empty()) {
    Write(Stream::kErrors, kUsage);
    return kUsageError;
  }
  if (folders.size() == 1 && !report_path && !list_path) {
    // A typo is a wrong call, not a folder without data.
    if (const std::string refusal = NotAFolder(folders[0]); !refusal.empty()) {
      Write(Stream::kErrors, "qnlconv: " + refusal + "\n");
      return kUsageError;
    }
    CatchInterrupt();
    if (check) return ::Check(folders[0], as_old).exit_code;
    return Convert(folders[0], progress, as_old).exit_code;
  }
  return RunMany(folders, check, as_old, report_path, format, progress);
}

}  // namespace qnl::cli
