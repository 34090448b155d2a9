/*
 * Parses a PE image held as plain bytes and lists what it imports, by two routes over the same
 * steps. ReadHeaders finds the sections and tables, then ReadImportTable walks the import
 * descriptors with the help of Headers::OffsetOf, which turns the image's RVAs into file offsets.
 * ReadImports hands back the names found there, while ImportSlots walks the COFF symbols and uses
 * the table just to tell which slots the loader fills. A read outside the bytes gives nullopt,
 * which ReadImports passes on and ImportSlots turns into a shorter or empty list.
 */
#include "pe_imports.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace qnl::testing {
namespace {

// Little-endian reads at fixed offsets; every read is checked against the end.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  std::optional<std::uint64_t> Read(std::size_t offset, std::size_t size) const {
    // Compares by subtraction because offset + size could wrap around; the first test keeps the
    // difference from going below zero.
    if (offset > bytes_.size() || size > bytes_.size() - offset) return std::nullopt;
    std::uint64_t value = 0;
    // Runs from the last byte to the first, so the byte at the lowest offset ends up least
    // significant: 4D 5A gives 0x5A, then 0x5A4D.
    for (std::size_t i = size; i-- > 0;)
      value = value << 8 | static_cast<unsigned char>(bytes_[offset + i]);
    return value;
  }
  std::optional<std::string> String(std::size_t offset) const {
    if (offset >= bytes_.size()) return std::nullopt;
    const std::size_t end = bytes_.find('\0', offset);
    // A string that runs to the end of the bytes without a zero counts as a failed read and is not
    // cut short.
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(bytes_.substr(offset, end - offset));
  }

 private:
  // Not owned: the caller's image must outlive this object.
  std::string_view bytes_;
};

struct Section {
  std::uint64_t address, size, file_offset;
  bool code;
};

constexpr std::uint16_t kPe32 = 0x10b, kPe32Plus = 0x20b;
constexpr std::size_t kImportDirectory = 1;
constexpr std::uint64_t kExecutable = 0x20000000;  // IMAGE_SCN_MEM_EXECUTE

// What the headers of a PE image tell: its word size, where it wants to be
// loaded, its sections and where its COFF symbols are (0 for none).
struct Headers {
  bool wide;
  std::uint64_t base;
  std::uint64_t import_table;
  std::vector<Section> sections;
  std::uint64_t symbols, symbol_count;

  // Maps an RVA to its place in the file through the first section that holds it. With a section
  // at 0x1000, size 0x200 and file offset 0x400, RVA 0x1010 gives 0x410, while 0x1200 is already
  // outside.
  std::optional<std::size_t> OffsetOf(std::uint64_t rva) const {
    for (const Section& s : sections)
      if (rva >= s.address && rva < s.address + s.size) return s.file_offset + (rva - s.address);
    return std::nullopt;
  }
  bool InCode(std::uint64_t rva) const {
    for (const Section& s : sections)
      if (rva >= s.address && rva < s.address + s.size) return s.code;
    return false;
  }
};

std::optional<Headers> ReadHeaders(const Bytes& bytes) {
  // An empty optional is unequal to any number, so bytes too short for the field fail this test as
  // well.
  if (bytes.Read(0, 2) != 0x5A4D) return std::nullopt;  // "MZ"
  const auto pe = bytes.Read(0x3C, 4);
  if (!pe || bytes.Read(*pe, 4) != 0x4550) return std::nullopt;  // "PE\0\0"
  const std::size_t coff = *pe + 4, optional = coff + 20;
  const auto sections = bytes.Read(coff + 2, 2), optional_size = bytes.Read(coff + 16, 2);
  const auto symbols = bytes.Read(coff + 8, 4), symbol_count = bytes.Read(coff + 12, 4);
  const auto magic = bytes.Read(optional, 2);
  // An unreadable magic needs no test of its own, since it differs from both constants.
  if (!sections || !optional_size || !symbols || !symbol_count ||
      (magic != kPe32 && magic != kPe32Plus))
    return std::nullopt;
  const bool wide = magic == kPe32Plus;
  // PE32+ stores the base in eight bytes at 24; PE32 has another field there and keeps four bytes
  // at 28.
  const auto base = wide ? bytes.Read(optional + 24, 8) : bytes.Read(optional + 28, 4);
  const std::size_t directories = optional + (wide ? 112 : 96);
  const auto import_table = bytes.Read(directories + 8 * kImportDirectory, 4);
  if (!base || !import_table) return std::nullopt;
  Headers headers{wide, *base, *import_table, {}, *symbols, *symbol_count};
  for (std::size_t i = 0; i < *sections; ++i) {
    // The section table starts where the optional header ends by its recorded size, which need not
    // be the size of the fields read above.
    const std::size_t at = optional + *optional_size + 40 * i;
    const auto size = bytes.Read(at + 8, 4), address = bytes.Read(at + 12, 4),
               file_offset = bytes.Read(at + 20, 4), flags = bytes.Read(at + 36, 4);
    if (!size || !address || !file_offset || !flags) return std::nullopt;
    headers.sections.push_back({*address, *size, *file_offset, (*flags & kExecutable) != 0});
  }
  return headers;
}

}  // namespace

namespace {

// The import table, and where the loader fills in the address of each
// function it names.
struct ImportTable {
  std::vector<Import> imports;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> slots;  // [first, end) as RVAs
};

std::optional<ImportTable> ReadImportTable(const Bytes& bytes, const Headers& headers) {
  ImportTable table;
  // No import directory is a valid image without imports, so the result is an empty table and not
  // a failure.
  if (headers.import_table == 0) return table;
  const std::size_t thunk_size = headers.wide ? 8 : 4;
  // The top bit of an entry marks an import by ordinal: bit 63 in a 64-bit image, bit 31 in a
  // 32-bit one.
  const std::uint64_t by_ordinal = std::uint64_t{1} << (8 * thunk_size - 1);
  // The test for an unmapped table stands first in the body, so the step by 20 never touches an
  // empty optional.
  for (auto descriptor = headers.OffsetOf(headers.import_table);; *descriptor += 20) {
    if (!descriptor) return std::nullopt;
    const auto names = bytes.Read(*descriptor, 4), dll_name = bytes.Read(*descriptor + 12, 4),
               addresses = bytes.Read(*descriptor + 16, 4);
    if (!names || !dll_name || !addresses) return std::nullopt;
    if (*dll_name == 0) break;  // the all-zero entry that ends the table
    const auto dll_at = headers.OffsetOf(*dll_name);
    const auto dll = dll_at ? bytes.String(*dll_at) : std::nullopt;
    // The names table may be absent; the address table then holds the same entries in the file.
    auto thunk = headers.OffsetOf(*names ? *names : *addresses);
    if (!dll || !thunk) return std::nullopt;
    std::uint64_t count = 0;
    for (;; *thunk += thunk_size, ++count) {
      const auto entry = bytes.Read(*thunk, thunk_size);
      if (!entry) return std::nullopt;
      if (*entry == 0) break;
      if (*entry & by_ordinal) {
        // An import by ordinal takes up a slot too, and continue still runs the loop's step, so
        // count includes it.
        table.imports.push_back({*dll, ""});
        continue;
      }
      const auto hint_at = headers.OffsetOf(*entry);
      // A two-byte hint stands before the name.
      const auto function = hint_at ? bytes.String(*hint_at + 2) : std::nullopt;
      if (!function) return std::nullopt;
      table.imports.push_back({*dll, *function});
    }
    // Three functions at 0x2000 in a 64-bit image give [0x2000, 0x2018); the closing zero entry
    // stays outside.
    table.slots.emplace_back(*addresses, *addresses + count * thunk_size);
  }
  return table;
}

}  // namespace

std::optional<std::vector<Import>> ReadImports(std::string_view image) {
  const Bytes bytes(image);
  const std::optional<Headers> headers = ReadHeaders(bytes);
  if (!headers) return std::nullopt;
  std::optional<ImportTable> table = ReadImportTable(bytes, *headers);
  if (!table) return std::nullopt;
  return std::move(table->imports);
}

std::vector<ImportSlot> ImportSlots(std::string_view image) {
  const Bytes bytes(image);
  std::vector<ImportSlot> slots;
  const std::optional<Headers> headers = ReadHeaders(bytes);
  if (!headers || headers->symbols == 0) return slots;
  const std::optional<ImportTable> table = ReadImportTable(bytes, *headers);
  if (!table) return slots;
  constexpr std::size_t kSymbolSize = 18;
  // The string table follows the last symbol record directly, and long names are given as offsets
  // from its start.
  const std::size_t strings = headers->symbols + headers->symbol_count * kSymbolSize;
  for (std::size_t i = 0; i < headers->symbol_count; ++i) {
    const std::size_t at = headers->symbols + i * kSymbolSize;
    const auto in_table = bytes.Read(at, 4), offset = bytes.Read(at + 4, 4),
               value = bytes.Read(at + 8, 4), section = bytes.Read(at + 12, 2);
    if (!in_table || !offset || !value || !section) break;
    std::string name;
    // Four zero bytes at the start mean a long name kept in the string table; otherwise the name
    // stands in the record itself, without a closing zero if it fills all eight bytes.
    if (*in_table == 0) {
      const auto text = bytes.String(strings + *offset);
      if (!text) continue;
      name = *text;
    } else {
      name = std::string(image.substr(at, 8).substr(0, image.substr(at, 8).find('\0')));
    }
    const auto auxiliary = bytes.Read(at + 17, 1);
    // Auxiliary records have the size of a symbol but another layout, so they are stepped over.
    if (auxiliary) i += *auxiliary;
    // __imp_Name (x86-64), __imp__Name@N (i686)
    if (!name.starts_with("__imp_")) continue;
    // In a 32-bit image "__imp__Sleep@4" loses seven characters here and "@4" below, leaving
    // "Sleep".
    name.erase(0, headers->wide ? 6 : 7);
    if (!headers->wide && name.find('@') != std::string::npos) name.erase(name.find('@'));
    // The symbol's value counts from the start of its section (numbered from 1).
    if (*section < 1 || *section > headers->sections.size()) continue;
    const std::uint64_t rva = headers->sections[*section - 1].address + *value;
    const bool by_loader = std::ranges::any_of(
        table->slots, [&](const auto& range) { return rva >= range.first && rva < range.second; });
    const auto slot_at = headers->OffsetOf(rva);
    const auto target = slot_at ? bytes.Read(*slot_at, headers->wide ? 8 : 4) : std::nullopt;
    const bool into_code =
        target && *target >= headers->base && headers->InCode(*target - headers->base);
    slots.push_back({name, by_loader, into_code});
  }
  return slots;
}

}  // namespace qnl::testing
