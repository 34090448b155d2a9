// Runs the conversion on the files a fuzz input describes and aborts unless the
// outcome keeps the original bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file_system.h"

namespace qnl::fuzz {

// With faults_injected, the run may also fail, and even fail to restore.
void RunAndCheck(const std::uint8_t* bytes, std::size_t size, FileSystem& fs, bool faults_injected);

// Checks the format of the old and of the version-8 generator's file of the
// seed and aborts unless the old one is old and the other is not.
void CheckGenerated(std::uint32_t seed);

}  // namespace qnl::fuzz
