// qnlconv [VERZEICHNIS]: the conversion from the command line, as if
// "Konvertieren" had been pressed in that directory with quirnel.qnl selected.
// With --pruefen it tells what such a run would do and changes nothing.
#include <cstdio>
#include <optional>
#include <string>

#include "qnlconv.h"

#include "conversion.h"
#include "progress_display.h"
#include "version.h"

namespace {

constexpr char kVersion[] = "qnlconv " QNL_VERSION "\n";

constexpr char kHelp[] =
    "Aufruf: qnlconv [--pruefen] [VERZEICHNIS]\n"
    "\n"
    "Konvertiert die Datendatei quirnel.qnl der Versionen 3.xx und 4.xx im\n"
    "VERZEICHNIS (ohne Angabe: im aktuellen Verzeichnis) in das Format der\n"
    "Version 8. Das Original bleibt als quirnel.qnb erhalten.\n"
    "\n"
    "  -p, --pruefen   nur prüfen: zeigen, was eine Konvertierung täte\n"
    "                  (Datensätze, Größe der neuen Datei, freier Speicher,\n"
    "                  Sicherung, Ergebnis), und nichts ändern\n"
    "  -h, --help, /?  diese Hilfe zeigen\n"
    "  --version       die Version zeigen\n"
    "\n"
    "Rückgabewert: 0 konvertiert, 1 nichts geändert, 2 fehlgeschlagen und\n"
    "wiederhergestellt, 3 fehlgeschlagen und nicht wiederhergestellt (die\n"
    "Meldung sagt, wo die Originaldaten liegen), 4 falscher Aufruf (nichts\n"
    "geändert). Mit --pruefen: 0 würde konvertieren, 1 würde nichts ändern.\n"
    "Ob quirnel.qnl beschreibbar und nicht von einem anderen Programm belegt\n"
    "ist, zeigt erst die Konvertierung.\n";

class CommandLineHost final : public qnl::ConversionHost {
 public:
  explicit CommandLineHost(bool show_progress) {
    if (show_progress) progress_.emplace(qnl::ProgressDisplay::Clock::now());
  }

  std::u16string StageNotes(const std::u16string& text) override {
    return staging_.StageNotes(text);
  }
  void SetStatus(const std::string& text) override { status_ = text; }
  void DisableConvert() override {}
  // One line on the terminal, rewritten in place.
  void ShowProgress(std::uint64_t done, std::uint64_t total) override {
    if (!progress_) return;
    if (auto text = progress_->Update(done, total, qnl::ProgressDisplay::Clock::now())) {
      std::fprintf(stderr, "\r%s%s", text->c_str(), done >= total ? "\n" : "");
      std::fflush(stderr);
    }
  }

  const std::string& status() const { return status_; }

 private:
  qnl::TextControlStager staging_;
  std::string status_;
  std::optional<qnl::ProgressDisplay> progress_;
};

constexpr int kUsageError = 4;

bool AsksForHelp(const std::string& argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

int ExitCode(qnl::Outcome outcome) {
  switch (outcome) {
    case qnl::Outcome::kConverted:
      return 0;
    case qnl::Outcome::kNothingChanged:
      return 1;
    case qnl::Outcome::kFailedRestored:
      return 2;
    case qnl::Outcome::kFailedNotRestored:
      return 3;
  }
  return 3;
}

// The directory as an absolute path, as far as the system can tell, without a
// separator at the end unless it is a root ("/", "C:\\").
std::string AbsoluteDirectory(const std::string& directory) {
  std::string path = qnl::cli::FullPath(directory.empty() ? "." : directory);
  if (path.empty()) return directory;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') &&
         path[path.size() - 2] != ':')
    path.pop_back();
  return path;
}

// 1234567 as "1.234.567".
std::string GroupedDigits(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return grouped;
}

// What a run would do, one fact a line.
int Check(const std::string& directory) {
  qnl::DataFileConversion conversion;
  const qnl::DataFileConversion::Forecast forecast = conversion.Check(directory);
  std::string out = "Ordner: " + AbsoluteDirectory(directory) + "\n";
  out +=
      std::string("Sicherung quirnel.qnb: ") + (forecast.has_backup ? "vorhanden" : "keine") + "\n";
  if (forecast.outcome == qnl::Outcome::kConverted) {
    out += "Datensätze: " + GroupedDigits(static_cast<std::uint64_t>(forecast.records)) + "\n";
    out += "Neue Datei: " + GroupedDigits(forecast.new_size) + " Bytes\n";
  }
  out += "Freier Speicher: " +
         (forecast.free_bytes ? GroupedDigits(*forecast.free_bytes) + " Bytes" : "unbekannt") +
         "\n";
  out += "Ergebnis: ";
  if (forecast.outcome != qnl::Outcome::kConverted)
    out += forecast.status;
  else if (forecast.finishes_interrupted_run)
    out += "würde die unterbrochene Konvertierung abschließen";
  else
    out += "würde konvertieren";
  std::fputs((out + "\n").c_str(), stdout);
  return ExitCode(forecast.outcome);
}

}  // namespace

namespace qnl::cli {

int Run(const std::vector<std::string>& arguments, bool show_progress) {
  if (arguments.size() == 1 && AsksForHelp(arguments[0])) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::fputs(kVersion, stdout);
    return 0;
  }
  bool check = false;
  std::optional<std::string> directory;
  for (const std::string& argument : arguments) {
    if ((argument == "--pruefen" || argument == "-p") && !check) {
      check = true;
    } else if (argument.starts_with("--") || directory) {
      std::fputs("qnlconv: unbekannter Aufruf, siehe qnlconv --help\n", stderr);
      return kUsageError;
    } else {
      directory = argument;
    }
  }
  if (check) return ::Check(directory.value_or(""));
  CommandLineHost host(show_progress);
  DataFileConversion conversion;
  Outcome outcome = conversion.Run(directory.value_or(""), host);
  std::string out = host.status() + "\n";
  // The window shows the status beside its own directory; here the user may
  // have meant another one.
  if (conversion.EndedWithoutDataFile())
    out += "Ordner: " + AbsoluteDirectory(directory.value_or("")) + "\n";
  std::fputs(out.c_str(), stdout);
  return ExitCode(outcome);
}

}  // namespace qnl::cli
