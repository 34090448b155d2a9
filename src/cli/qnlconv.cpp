// qnlconv [ORDNER]: the conversion from the command line, as if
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
    "Aufruf: qnlconv [--pruefen] [ORDNER]\n"
    "\n"
    "Konvertiert die Datendatei quirnel.qnl der Versionen 3.xx und 4.xx im\n"
    "ORDNER (ohne Angabe: im aktuellen Ordner) in das Format der Version 8.\n"
    "Das Original bleibt als quirnel.qnb erhalten. Jede Konvertierung schreibt\n"
    "einen kurzen Bericht an das Ende von quirnel-konverter.log im ORDNER.\n"
    "\n"
    "  -p, --pruefen   nur prüfen: zeigt, was eine Konvertierung tun würde\n"
    "                  (Datensätze, Größe der neuen Datei, freier Speicherplatz,\n"
    "                  quirnel.qnb, Ergebnis); ändert nichts. Ob\n"
    "                  quirnel.qnl beschreibbar und nicht von einem anderen\n"
    "                  Programm geöffnet ist, zeigt erst die Konvertierung.\n"
    "  -h, --help, /?  diese Hilfe anzeigen\n"
    "  --version       Versionsnummer anzeigen\n"
    "\n"
    "Rückgabewert: 0 konvertiert, 1 nichts geändert, 2 fehlgeschlagen und\n"
    "wiederhergestellt, 3 fehlgeschlagen und nicht wiederhergestellt (die\n"
    "Meldung sagt, wo die Originaldaten liegen), 4 falscher Aufruf (nichts\n"
    "geändert). Mit --pruefen: 0 würde konvertieren, 1 würde nichts ändern.\n"
    "\n"
    "Im Konsolenfenster erscheinen Umlaute richtig; in eine Datei oder an ein\n"
    "anderes Programm umgeleitet, ist die Ausgabe UTF-8.\n";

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
    if (auto text = progress_->Update(done, total, qnl::ProgressDisplay::Clock::now()))
      qnl::cli::Write(qnl::cli::Stream::kErrors, "\r" + *text + (done >= total ? "\n" : ""));
  }

 private:
  qnl::TextControlStager staging_;
  std::optional<qnl::ProgressDisplay> progress_;
};

constexpr int kUsageError = 4;

bool AsksForHelp(const std::string& argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

// On Windows a slash starts an option too; elsewhere it starts a path.
bool LooksLikeOption(const std::string& argument) {
  return argument.starts_with('-') || (qnl::kPathSeparator == '\\' && argument.starts_with('/'));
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
int Check(const std::string& directory) {
  qnl::DataFileConversion conversion;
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
    out += "Neue Datei: " + SizeText(forecast.new_size) + "\n";
  }
  out += "Freier Speicherplatz: " +
         (forecast.free_bytes ? SizeText(*forecast.free_bytes) : "unbekannt") + "\n";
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
  std::optional<std::string> directory;
  for (const std::string& argument : arguments) {
    if ((argument == "--pruefen" || argument == "-p") && !check) {
      check = true;
    } else if (LooksLikeOption(argument)) {
      Write(Stream::kErrors,
            "qnlconv: Unbekannte Angabe „" + argument + "“. Hilfe: qnlconv --help\n");
      return kUsageError;
    } else if (directory) {
      Write(Stream::kErrors, "qnlconv: Nur ein ORDNER ist möglich. Hilfe: qnlconv --help\n");
      return kUsageError;
    } else {
      directory = argument;
    }
  }
  if (check) return ::Check(directory.value_or(""));
  CommandLineHost host(show_progress);
  DataFileConversion conversion;
  const RunPlace place{directory.value_or(""), AbsoluteDirectory(directory.value_or(""))};
  const RunResult result =
      RunAndRecord(conversion, NativeFileSystem(), place, host, "qnlconv " QNL_VERSION);
  std::string out = result.status + "\n";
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
  if (!errors.empty()) Write(Stream::kErrors, errors);
  return ExitCode(result.outcome);
}

}  // namespace qnl::cli
