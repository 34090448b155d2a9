/*
 * Hashes through OpenSSL's EVP calls; the flag good carries the first failure from the constructor
 * through Update to HexDigest, which then returns "" rather than a digest of part of the data.
 */
#include <openssl/evp.h>

#include "sha256.h"

namespace qnl {

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
  bool good = false;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  state_->good =
      state_->context != nullptr && EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() { EVP_MD_CTX_free(state_->context); }

void Sha256::Update(const void* bytes, std::size_t size) {
  if (state_->good) state_->good = EVP_DigestUpdate(state_->context, bytes, size) == 1;
}

std::string Sha256::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!state_->good || EVP_DigestFinal_ex(state_->context, digest, &size) != 1) return "";
  // The context is finalized: a second call returns "", and a later Update does nothing.
  state_->good = false;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace qnl
