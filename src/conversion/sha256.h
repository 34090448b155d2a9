// SHA-256 from the system's own implementation: CNG (bcrypt.dll, from the
// system directory) on Windows, OpenSSL's libcrypto elsewhere. A digest that
// the system cannot make is "" rather than a wrong one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "file_system.h"

namespace qnl {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const void* bytes, std::size_t size);
  // The digest in 64 small hex digits, as sha256sum and certutil write it; ""
  // where the system had no hash to give. Ends the hash.
  std::string HexDigest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of the whole file under name, read in pieces; "" where it cannot
// be read.
std::string FileSha256(FileSystem& fs, const std::string& name);

}  // namespace qnl
