// qnlconv [VERZEICHNIS]: the conversion from the command line, as if
// "Konvertieren" had been pressed in that directory with quirnel.qnl selected.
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
    "Aufruf: qnlconv [VERZEICHNIS]\n"
    "\n"
    "Konvertiert die Datendatei quirnel.qnl der Versionen 3.xx und 4.xx im\n"
    "VERZEICHNIS (ohne Angabe: im aktuellen Verzeichnis) in das Format der\n"
    "Version 8. Das Original bleibt als quirnel.qnb erhalten.\n"
    "\n"
    "  -h, --help, /?  diese Hilfe zeigen\n"
    "  --version       die Version zeigen\n"
    "\n"
    "Rückgabewert: 0 konvertiert, 1 nichts geändert, 2 fehlgeschlagen und\n"
    "wiederhergestellt, 3 fehlgeschlagen und nicht wiederhergestellt (die\n"
    "Meldung sagt, wo die Originaldaten liegen), 4 falscher Aufruf (nichts\n"
    "geändert).\n";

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
  if (arguments.size() > 1 || (arguments.size() == 1 && arguments[0].starts_with("--"))) {
    std::fputs("qnlconv: unbekannter Aufruf, siehe qnlconv --help\n", stderr);
    return kUsageError;
  }
  CommandLineHost host(show_progress);
  DataFileConversion conversion;
  Outcome outcome = conversion.Run(arguments.empty() ? "" : arguments[0], host);
  std::fputs((host.status() + "\n").c_str(), stdout);
  return ExitCode(outcome);
}

}  // namespace qnl::cli
