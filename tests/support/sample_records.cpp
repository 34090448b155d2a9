/*
 * Builds old data files in memory from 184-byte records. A generator fills the fields of an
 * OldRecord with raw bytes, EncodeOldRecord lays them out at their offsets, and the results are
 * appended to one string. The unusual files are put together from such records and from blank
 * ones.
 */
#include "sample_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "codepage.h"

namespace qnl::testing {
namespace {

void PutSlot(std::string& record, std::size_t offset, std::size_t size, const std::string& value) {
  // The length byte tells the value's own length, up to 255, while the copy stops at the slot's
  // end: 30 characters in a 26-byte slot store a length of 30 and 25 characters.
  record[offset] = static_cast<char>(std::min<std::size_t>(value.size(), 255));
  std::memcpy(&record[offset + 1], value.data(), std::min(value.size(), size - 1));
}

// Sample words are written in UTF-8 here and stored as Windows-1252.
std::string Ansi(const char* utf8) { return EncodeWindows1252(Utf8ToUtf16(utf8)); }

}  // namespace

std::string EncodeOldRecord(const OldRecord& r) {
  std::string record(184, '\0');
  PutSlot(record, 0, 26, r.text1);
  PutSlot(record, 26, 26, r.text2);
  PutSlot(record, 52, 26, r.text3);
  PutSlot(record, 78, 42, r.memo);
  std::memcpy(&record[120], r.wert1.data(), 8);
  PutSlot(record, 128, 11, r.kurz1);
  PutSlot(record, 139, 11, r.kurz2);
  PutSlot(record, 150, 16, r.text4);
  PutSlot(record, 166, 18, r.text5);
  return record;
}

std::string PlausibleOldFile(std::size_t records, unsigned seed) {
  static const char* kFirst[] = {"Jürgen", "Käthe", "Günther",   "Ursula", "Björn", "Małgorzata",
                                 "Heinz",  "Dörte", "Friedrich", "Ilse",   "Ömer",  "Lena"};
  static const char* kLast[] = {"Müller",   "Schäfer", "Weiß",   "Groß",     "Köhler", "Bäcker",
                                "Hoffmann", "Krüger",  "Strauß", "Schröder", "Vogt",   "Löwe"};
  static const char* kStreet[] = {"Hauptstraße 5",   "Lindenallee 12", "Am Mühlbach 3",
                                  "Goethestraße 41", "Schloßplatz 1",  "Bahnhofstr. 77"};
  static const char* kTown[] = {"München", "Köln", "Lüneburg", "Görlitz", "Fürth", "Tübingen"};
  static const char* kNote[] = {"Rückruf erbeten",
                                "Zahlung erhalten – danke",
                                "Termin verschoben auf nächste Woche",
                                "",
                                "Kunde seit 1998, sehr zuverlässig",
                                "Lieferung „express“ €",
                                "Bitte Änderungen prüfen",
                                ""};
  // The standard fixes this generator's sequence, and plain remainders keep the picks the same
  // with any library. The order of the draws counts too: adding or moving one changes the files of
  // all seeds.
  std::mt19937 random(seed);
  // The list is taken by reference to stay an array; as a pointer its sizeof would not give the
  // number of entries.
  auto pick = [&random](const auto& list) {
    return list[random() % (sizeof(list) / sizeof(list[0]))];
  };
  std::string file;
  file.reserve(records * 184);
  for (std::size_t i = 0; i < records; ++i) {
    OldRecord r;
    r.text1 = Ansi(pick(kLast));
    r.text2 = Ansi(pick(kFirst));
    r.text3 = Ansi(pick(kStreet));
    r.memo = Ansi(pick(kNote));
    // Whole cents from 0 to 999999 give amounts from 0.00 to 9999.99, stored as the eight bytes of
    // a double.
    double amount = static_cast<double>(random() % 1000000) / 100.0;
    std::memcpy(r.wert1.data(), &amount, 8);
    char number[16];
    std::snprintf(number, sizeof number, "%u", 10000 + static_cast<unsigned>(random() % 90000));
    r.kurz1 = number;
    // The remainder keeps this to K and five digits, within the slot's ten characters; record
    // 100,001 is K0 again.
    std::snprintf(number, sizeof number, "K%zu", i % 100000);
    r.kurz2 = number;
    r.text4 = Ansi(pick(kTown));
    // A zero and nine digits: ten characters, which fit both the buffer and the slot.
    std::snprintf(number, sizeof number, "0%u",
                  100000000 + static_cast<unsigned>(random() % 900000000));
    r.text5 = number;
    file += EncodeOldRecord(r);
  }
  return file;
}

std::string ShortAddresses(std::size_t records) {
  std::string file;
  for (std::size_t i = 0; i < records; ++i) {
    OldRecord r;
    // Ott and Wolf alternate, so from the third record on a shorter name follows a longer one and
    // ReferenceConversion carries an f over.
    r.text1 = i % 2 ? "Wolf" : "Ott";
    r.text2 = "Ida";
    r.kurz1 = std::to_string(i);
    file += EncodeOldRecord(r);
  }
  return file;
}

std::vector<UnusualOldFile> UnusualOldFiles() {
  const std::string empty(184, '\0');
  std::string damaged = PlausibleOldFile(3);
  damaged[184] = 26;  // Text1 of the second record: one beyond its 25 characters
  // Deleted records are blanked and stay: a file can be mostly blank.
  std::string sparse(1000 * 184, '\0');
  const std::string live = PlausibleOldFile(10, 2);
  // The live records land at places 37, 137 and so on up to 937, with blank ones before, between
  // and behind them. Each replaces as many bytes as it brings, so the file keeps its 1,000
  // records.
  for (std::size_t i = 0; i < 10; ++i)
    sparse.replace((i * 100 + 37) * 184, 184, live, i * 184, 184);
  return {
      {"one empty record", empty},
      {"three records, two of them empty", empty + PlausibleOldFile(1) + empty},
      {"three records, one length byte beyond its slot", damaged},
      {"1,000 records, one in every hundred not empty", sparse},
      {"100 empty records, then five others", std::string(100 * 184, '\0') + PlausibleOldFile(5)},
  };
}

}  // namespace qnl::testing
