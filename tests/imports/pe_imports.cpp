#include "pe_imports.h"

#include <cstdint>

namespace qnl::testing {
namespace {

// Little-endian reads at fixed offsets; every read is checked against the end.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  std::optional<std::uint64_t> Read(std::size_t offset, std::size_t size) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;)
      value = value << 8 | static_cast<unsigned char>(bytes_[offset + i]);
    return value;
  }
  std::optional<std::string> String(std::size_t offset) const {
    if (offset >= bytes_.size()) return std::nullopt;
    const std::size_t end = bytes_.find('\0', offset);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(bytes_.substr(offset, end - offset));
  }

 private:
  std::string_view bytes_;
};

struct Section {
  std::uint64_t address, size, file_offset;
};

constexpr std::uint16_t kPe32 = 0x10b, kPe32Plus = 0x20b;
constexpr std::size_t kImportDirectory = 1;

}  // namespace

std::optional<std::vector<Import>> ReadImports(std::string_view image) {
  const Bytes bytes(image);
  if (bytes.Read(0, 2) != 0x5A4D) return std::nullopt;  // "MZ"
  const auto pe = bytes.Read(0x3C, 4);
  if (!pe || bytes.Read(*pe, 4) != 0x4550) return std::nullopt;  // "PE\0\0"
  const std::size_t coff = *pe + 4, optional = coff + 20;
  const auto sections = bytes.Read(coff + 2, 2), optional_size = bytes.Read(coff + 16, 2);
  const auto magic = bytes.Read(optional, 2);
  if (!sections || !optional_size || (magic != kPe32 && magic != kPe32Plus)) return std::nullopt;
  const bool wide = magic == kPe32Plus;
  const std::size_t directories = optional + (wide ? 112 : 96);
  const auto import_table = bytes.Read(directories + 8 * kImportDirectory, 4);
  if (!import_table) return std::nullopt;

  std::vector<Section> table;
  for (std::size_t i = 0; i < *sections; ++i) {
    const std::size_t at = optional + *optional_size + 40 * i;
    const auto size = bytes.Read(at + 8, 4), address = bytes.Read(at + 12, 4),
               file_offset = bytes.Read(at + 20, 4);
    if (!size || !address || !file_offset) return std::nullopt;
    table.push_back({*address, *size, *file_offset});
  }
  auto offset_of = [&](std::uint64_t rva) -> std::optional<std::size_t> {
    for (const Section& s : table)
      if (rva >= s.address && rva < s.address + s.size) return s.file_offset + (rva - s.address);
    return std::nullopt;
  };

  std::vector<Import> imports;
  if (*import_table == 0) return imports;
  const std::size_t thunk_size = wide ? 8 : 4;
  const std::uint64_t by_ordinal = std::uint64_t{1} << (8 * thunk_size - 1);
  for (auto descriptor = offset_of(*import_table);; *descriptor += 20) {
    if (!descriptor) return std::nullopt;
    const auto names = bytes.Read(*descriptor, 4), dll_name = bytes.Read(*descriptor + 12, 4),
               addresses = bytes.Read(*descriptor + 16, 4);
    if (!names || !dll_name || !addresses) return std::nullopt;
    if (*dll_name == 0) break;  // the all-zero entry that ends the table
    const auto dll_at = offset_of(*dll_name);
    const auto dll = dll_at ? bytes.String(*dll_at) : std::nullopt;
    auto thunk = offset_of(*names ? *names : *addresses);
    if (!dll || !thunk) return std::nullopt;
    for (;; *thunk += thunk_size) {
      const auto entry = bytes.Read(*thunk, thunk_size);
      if (!entry) return std::nullopt;
      if (*entry == 0) break;
      if (*entry & by_ordinal) {
        imports.push_back({*dll, ""});
        continue;
      }
      const auto hint_at = offset_of(*entry);
      const auto function = hint_at ? bytes.String(*hint_at + 2) : std::nullopt;
      if (!function) return std::nullopt;
      imports.push_back({*dll, *function});
    }
  }
  return imports;
}

std::vector<std::string> ImportedSymbols(std::string_view image) {
  const Bytes bytes(image);
  std::vector<std::string> functions;
  const auto pe = bytes.Read(0x3C, 4);
  if (!pe || bytes.Read(*pe, 4) != 0x4550) return functions;
  const std::size_t coff = *pe + 4;
  const auto symbols = bytes.Read(coff + 8, 4), count = bytes.Read(coff + 12, 4);
  const bool wide = bytes.Read(coff + 20, 2) == kPe32Plus;
  if (!symbols || !count || *symbols == 0) return functions;
  constexpr std::size_t kSymbolSize = 18;
  const std::size_t strings = *symbols + *count * kSymbolSize;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = *symbols + i * kSymbolSize;
    const auto in_table = bytes.Read(at, 4), offset = bytes.Read(at + 4, 4);
    if (!in_table || !offset) break;
    std::string name;
    if (*in_table == 0) {
      const auto text = bytes.String(strings + *offset);
      if (!text) continue;
      name = *text;
    } else {
      name = std::string(image.substr(at, 8).substr(0, image.substr(at, 8).find('\0')));
    }
    const auto auxiliary = bytes.Read(at + 17, 1);
    if (auxiliary) i += *auxiliary;
    // __imp_Name (x86-64), __imp__Name@N (i686)
    if (!name.starts_with("__imp_")) continue;
    name.erase(0, wide ? 6 : 7);
    if (!wide && name.find('@') != std::string::npos) name.erase(name.find('@'));
    functions.push_back(name);
  }
  return functions;
}

}  // namespace qnl::testing
