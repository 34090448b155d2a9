/*
 * Hashes through functions looked up at run time in one table that the whole process shares. An
 * object opens an algorithm provider and a hash on it, feeds the hash in Update and ends it in
 * HexDigest; the destructor gives both handles back. The flag good turns false at the first
 * failure and stays so: later calls then do nothing and the digest is "".
 */
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

#include "sha256.h"

namespace qnl {
namespace {

using OpenFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using CreateFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR,
                                   ULONG, ULONG);
using HashFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using FinishFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using DestroyFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);
using CloseFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);

// CNG, loaded once by its full path in the system directory: the program's
// folder is the data folder, and anyone may write there.
struct Cng {
  OpenFn open = nullptr;
  CreateFn create = nullptr;
  HashFn hash = nullptr;
  FinishFn finish = nullptr;
  DestroyFn destroy = nullptr;
  CloseFn close = nullptr;

  Cng() {
    wchar_t path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    // On success length leaves out the terminator. "\bcrypt.dll" needs 11 characters and a
    // terminator, 12 in all, so the 16 held back are enough.
    if (length == 0 || length >= MAX_PATH - 16) return;
    ::lstrcpyW(path + length, L"\\bcrypt.dll");
    // Kept loaded for the life of the process, on purpose.
    // cppcheck-suppress leakReturnValNotUsed
    const HMODULE dll = ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (dll == nullptr) return;
    auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
          reinterpret_cast<void*>(::GetProcAddress(dll, name)));
      return function != nullptr;
    };
    // open doubles as the sign that the table is complete: one missing function clears it, and the
    // constructor of Sha256 tests nothing else.
    if (!find(open, "BCryptOpenAlgorithmProvider") || !find(create, "BCryptCreateHash") ||
        !find(hash, "BCryptHashData") || !find(finish, "BCryptFinishHash") ||
        !find(destroy, "BCryptDestroyHash") || !find(close, "BCryptCloseAlgorithmProvider"))
      open = nullptr;
  }
};

const Cng& TheCng() {
  // Built on first use; a failed load is not tried again.
  static const Cng cng;
  return cng;
}

}  // namespace

struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool good = false;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  const Cng& cng = TheCng();
  if (cng.open == nullptr) return;
  // Windows 7 and later keep the hash object themselves.
  state_->good = cng.open(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0 &&
                 cng.create(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0) >= 0;
}

Sha256::~Sha256() {
  const Cng& cng = TheCng();
  // The hash goes before its provider. Handles are set only from a complete table, so no null
  // function is called here.
  if (state_->hash != nullptr) cng.destroy(state_->hash);
  if (state_->algorithm != nullptr) cng.close(state_->algorithm, 0);
}

void Sha256::Update(const void* bytes, std::size_t size) {
  auto* at = static_cast<unsigned char*>(const_cast<void*>(bytes));
  while (state_->good && size > 0) {
    // ULONG has 32 bits, size_t may have 64: 2.5 GiB go in as pieces of 1, 1 and 0.5 GiB.
    const auto piece = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
    state_->good = TheCng().hash(state_->hash, at, piece, 0) >= 0;
    at += piece;
    size -= piece;
  }
}

std::string Sha256::HexDigest() {
  unsigned char digest[32];
  if (!state_->good || TheCng().finish(state_->hash, digest, sizeof digest, 0) < 0) return "";
  state_->good = false;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace qnl
