// The functions a Windows executable imports by name, read from its import
// table. Portable: it reads the file's bytes, not a loaded module.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnl::testing {

struct Import {
  std::string dll;       // as the table names it, e.g. "USER32.dll"
  std::string function;  // empty for an import by ordinal
};

// Nothing when the bytes are not a PE image or its import table runs outside
// them.
std::optional<std::vector<Import>> ReadImports(std::string_view image);

// The functions an executable imports, from the symbols its build keeps
// (__imp_ names): with those that are delay-loaded, which the import table
// does not list, but without their DLL. Empty for a stripped executable.
// The loader fills the slots of the functions the import table names; the
// slot of a delay-loaded function holds, in the file, the address of the
// program's own stub that loads the DLL at the first call.
struct ImportSlot {
  std::string function;
  bool filled_by_loader;
  bool leads_into_code;
};
std::vector<ImportSlot> ImportSlots(std::string_view image);

}  // namespace qnl::testing
