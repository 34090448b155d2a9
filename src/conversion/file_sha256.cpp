/*
 * Hashes a file's bytes in order, piece by piece; a failed open or read yields an empty string,
 * never a partial digest.
 */
#include <vector>

#include "sha256.h"

namespace qnl {

std::string FileSha256(FileSystem& fs, const std::string& name) {
  OpenedFile opened = fs.OpenForReading(name);
  if (!opened) return "";
  FileHandle& file = **opened;
  Sha256 hash;
  // Pieces of 1 MiB: network files refuse much larger reads.
  std::vector<unsigned char> piece(std::size_t{1} << 20);
  for (std::uint64_t at = 0;;) {
    std::size_t got = 0;
    if (file.ReadAt(at, piece.data(), piece.size(), got)) return "";
    // Reading nothing without an error means the end; shorter pieces just advance.
    if (got == 0) break;
    hash.Update(piece.data(), got);
    at += got;
  }
  IgnoreFailure(file.Close());
  return hash.HexDigest();
}

}  // namespace qnl
