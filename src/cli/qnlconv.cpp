// qnlconv ORDNER: the conversion from the command line, as if
// "Konvertieren" had been pressed in that directory with quirnel.qnl selected.
// With --pruefen it tells what such a run would do and changes nothing.
#include <cstdio>
#include <optional>
#include <string>

#include "qnlconv.h"

#include "conversion.h"
#include "path_join.h"
#include "progress_display.h"
#include "recorded_run.h"
#include "status_texts.h"
#include "version.h"

namespace {

constexpr char kVersion[] = "qnlconv " QNL_VERSION "\n";

constexpr char kHelp[] =
    "Aufruf: qnlconv [--pruefen] [--als-alt] ORDNER\n"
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
    "  -h, --help, /?  diese Hilfe anzeigen\n"
    "  --version       Versionsnummer anzeigen\n"
    "\n"
    "Rückgabewert (ERRORLEVEL): 0 konvertiert, 1 nichts geändert,\n"
    "2 fehlgeschlagen, Original unverändert oder wiederhergestellt,\n"
    "3 fehlgeschlagen und nicht wiederhergestellt (die Meldung sagt, wo die\n"
    "Originaldaten liegen) oder mit Strg+C abgebrochen (nichts geändert),\n"
    "4 falscher Aufruf (nichts geändert: kein ORDNER, ein Ordner, den es nicht\n"
    "gibt, eine unbekannte Angabe).\n"
    "Mit --pruefen: 0 würde konvertieren, 1 würde nichts ändern.\n"
    "\n"
    "Im Konsolenfenster erscheinen Umlaute richtig; in eine Datei oder an ein\n"
    "anderes Programm umgeleitet, ist die Ausgabe UTF-8. Per Doppelklick\n"
    "gestartet, ändert qnlconv nichts: Dafür ist Zaruvaduzedodo8_00.exe da.\n";

constexpr char kUsage[] =
    "Aufruf: qnlconv [--pruefen] ORDNER\n"
    "Im aktuellen Ordner: qnlconv .   Hilfe: qnlconv --help\n";

class CommandLineHost final : public qnl::ConversionHost {
 public:
  explicit CommandLineHost(bool show_progress) {
    if (show_progress) progress_.emplace(qnl::ProgressDisplay::Clock::now());
  }

  std::u16string StageNotes(const std::u16string& text) override {
    return staging_.StageNotes(text);
  }
  // The status is printed from the run's result.
  void SetStatus(const std::string& /*text*/) override {}
  void DisableConvert() override {}
  // One line on the terminal, rewritten in place.
  void ShowProgress(std::uint64_t done, std::uint64_t total) override {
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
  bool line_open_ = false;
};

constexpr int kUsageError = 4;

constexpr bool kWindows = qnl::kPathSeparator == '\\';

bool AsksForHelp(const std::string& argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

// On Windows a slash starts an option too, in any case; elsewhere it starts a
// path.
bool AsksForCheck(const std::string& argument) {
  if (argument == "--pruefen" || argument == "-p" || argument == "--prüfen") return true;
  if (!kWindows || !argument.starts_with('/')) return false;
  std::string lower = argument;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower == "/p" || lower == "/pruefen" || lower == "/prüfen";
}

bool LooksLikeOption(const std::string& argument) {
  return argument.starts_with('-') || (kWindows && argument.starts_with('/'));
}

int ExitCode(qnl::Outcome outcome) {
  switch (outcome) {
    case qnl::Outcome::kConverted:
      return 0;
    case qnl::Outcome::kNothingChanged:
      return 1;
    case qnl::Outcome::kFailedUnchanged:
    case qnl::Outcome::kFailedRestored:
      return 2;
    case qnl::Outcome::kFailedNotRestored:
      return 3;
  }
  return 3;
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

// What a run would do, one fact a line.
int Check(const std::string& directory, bool as_old) {
  qnl::DataFileConversion conversion;
  if (as_old) conversion.OverruleFormatCheck();
  const qnl::DataFileConversion::Forecast forecast = conversion.Check(directory);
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
  if (forecast.cause)
    qnl::cli::Write(qnl::cli::Stream::kErrors,
                    "qnlconv: Ursache: " + Describe(forecast.cause) + "\n");
  return ExitCode(forecast.outcome);
}

}  // namespace

namespace qnl::cli {

const char kOwnConsoleText[] =
    "qnlconv ist für die Eingabeaufforderung und hat nichts geändert.\n"
    "Zum Konvertieren starten Sie bitte Zaruvaduzedodo8_00.exe.\n"
    "\n"
    "Weiter mit einer beliebigen Taste …";

int Run(const std::vector<std::string>& arguments, bool show_progress) {
  if (arguments.size() == 1 && AsksForHelp(arguments[0])) {
    Write(Stream::kOutput, kHelp);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    Write(Stream::kOutput, kVersion);
    return 0;
  }
  bool check = false;
  bool as_old = false;  // --als-alt: the format check is overruled
  std::optional<std::string> given;
  for (const std::string& argument : arguments) {
    if (AsksForCheck(argument) && !check) {
      check = true;
    } else if (argument == "--als-alt" && !as_old) {
      as_old = true;
    } else if (LooksLikeOption(argument)) {
      Write(Stream::kErrors,
            "qnlconv: Unbekannte Angabe „" + argument + "“. Hilfe: qnlconv --help\n");
      return kUsageError;
    } else if (given) {
      Write(Stream::kErrors, "qnlconv: Nur ein ORDNER ist möglich. Hilfe: qnlconv --help\n");
      return kUsageError;
    } else {
      given = argument;
    }
  }
  // Never the current folder by default: a call without one only asks.
  if (!given) {
    Write(Stream::kErrors, kUsage);
    return kUsageError;
  }
  std::string directory = *given;
  // "C:\Pfad\" reaches a Windows program as C:\Pfad": the backslash escaped
  // the closing quote. No Windows name holds a quote.
  if (kWindows && directory.ends_with('"')) directory.pop_back();
  // A typo is a wrong call, not a folder without data.
  if (!IsDirectory(directory)) {
    Write(Stream::kErrors, "qnlconv: Ordner „" + directory + "“ nicht gefunden.\n");
    return kUsageError;
  }
  if (check) return ::Check(directory, as_old);
  CommandLineHost host(show_progress);
  DataFileConversion conversion;
  if (as_old) conversion.OverruleFormatCheck();
  const RunPlace place{directory, AbsoluteDirectory(directory)};
  CatchInterrupt();
  const RunResult result =
      RunAndRecord(conversion, NativeFileSystem(), place, host, "qnlconv " QNL_VERSION);
  host.EndProgress();
  std::string out = result.status + "\n";
  // Told where there is something the figures hide; the format line is in the log.
  const std::vector<std::string> facts = FactLines(result.facts);
  if (result.outcome == Outcome::kConverted)
    for (std::size_t i = 1; i < facts.size(); ++i) out += facts[i] + "\n";
  // The window shows the status beside its own directory; here the user may
  // have meant another one.
  if (result.ended_without_data_file) out += "Ordner: " + place.shown + "\n";
  Write(Stream::kOutput, out);
  // For whoever helps: what the system refused, in its words, also behind a
  // refusal whose text gives no reason.
  std::string errors;
  if (result.cause) errors += "qnlconv: Ursache: " + Describe(result.cause) + "\n";
  if (!result.exception.empty()) errors += "qnlconv: Ausnahme: " + result.exception + "\n";
  if (result.unlocked) errors += "qnlconv: Ohne Ordnersperre: " + Describe(result.unlocked) + "\n";
  if (!result.format_overruled.empty())
    errors += "qnlconv: Prüfung übergangen (--als-alt): " + result.format_overruled + "\n";
  if (!errors.empty()) Write(Stream::kErrors, errors);
  // A batch must not take a stopped run for one with nothing to do.
  if (result.cancelled) return 3;
  return ExitCode(result.outcome);
}

}  // namespace qnl::cli
