// stage_bench OLD_FILE: the cost of one staging of notes through the window's
// Memo2 (set, then read back), in µs, under the program's manifest. Each kind
// of notes is staged 2,000 times, each time after a different text, so that
// every staging changes the control's text; "mixed" stages the notes of
// OLD_FILE in the order a run meets them, repeats included.
// Prints one line per kind: "kind median_us min_us mean_us".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "Unit1.h"
#include "application.h"
#include "look.h"
#include "codepage.h"

namespace {

using Notes = std::u16string;

double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1e6 / frequency;
}

void Report(const char* kind, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  const double mean = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
  std::printf("%-10s %8.1f %8.1f %8.1f\n", kind, us[us.size() / 2], us.front(), mean);
}

// Stages each text, times each staging, and checks what comes back.
std::vector<double> Stage(qnl::ui::TForm1& form, const std::vector<Notes>& texts,
                          const Notes* before_each) {
  std::vector<double> us;
  for (const Notes& text : texts) {
    if (before_each) form.StageNotes(*before_each);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const Notes back = form.StageNotes(text);
    QueryPerformanceCounter(&end);
    if (back != text.substr(0, text.find(u'\0'))) {
      std::fputs("stage_bench: the text came back changed\n", stderr);
      std::exit(1);
    }
    us.push_back(Microseconds(start, end));
  }
  return us;
}

// The notes of every record of an old data file, in order.
std::vector<Notes> NotesOf(const char* old_file) {
  std::ifstream in(old_file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<Notes> notes;
  for (std::size_t at = 0; at + 184 <= bytes.size(); at += 184) {
    const auto length = std::min<std::size_t>(static_cast<unsigned char>(bytes[at + 78]), 41);
    notes.push_back(qnl::DecodeWindows1252(std::string_view(bytes).substr(at + 79, length)));
  }
  return notes;
}

// Count texts of one kind, each different from the one before.
std::vector<Notes> Kind(std::size_t count, Notes (*make)(std::size_t)) {
  std::vector<Notes> texts;
  for (std::size_t i = 0; i < count; ++i) texts.push_back(make(i));
  return texts;
}

Notes Short(std::size_t i) { return u"R\u00fcckruf erbeten " + Notes(1, char16_t(u'A' + i % 26)); }
// As long as the notes of an old record can be: 41 characters.
Notes Long(std::size_t i) {
  return u"Lieferung \u201eexpress\u201c \u20ac, Kunde seit 1998: " +
         Notes(1, char16_t(u'0' + i % 10));
}
Notes MultiLine(std::size_t i) {
  return u"Termin verschoben\r\nauf n\u00e4chste Woche\r\n" + Notes(1, char16_t(u'a' + i % 26)) +
         u"\r\nBitte pr\u00fcfen";
}
Notes Empty(std::size_t) { return {}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Aufruf: stage_bench ALTE_DATEI\n", stderr);
    return 2;
  }
  const std::vector<Notes> mixed = NotesOf(argv[1]);
  if (mixed.empty()) return 1;
  // The window lists the current directory; an empty one keeps that cheap.
  const auto scratch = std::filesystem::temp_directory_path() / "stage_bench";
  std::filesystem::create_directories(scratch);
  std::filesystem::current_path(scratch);

  using namespace qnl::ui;
  InitialiseApplication();
  TForm1 form(ApplyStyle(L"Lavender Classico", [](const std::wstring&) {}));
  if (!form.CreateForm()) return 1;
  form.Show(SW_SHOWNORMAL);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);

  const Notes other = u"x";
  Stage(form, Kind(200, Short), &other);  // warm-up
  std::printf("%-10s %8s %8s %8s\n", "notes", "median", "min", "mean");
  Report("short", Stage(form, Kind(2000, Short), &other));
  Report("long", Stage(form, Kind(2000, Long), &other));
  Report("multiline", Stage(form, Kind(2000, MultiLine), &other));
  Report("empty", Stage(form, Kind(2000, Empty), &other));
  Report("mixed", Stage(form, mixed, nullptr));
  return 0;
}
