// How a fuzz input becomes the files of a directory, shared by the target and
// the seed generator.
//
//   byte 0      kind (low two bits) and a flag (bit 2)
//   bytes 1-2   a cut point, little-endian, as a fraction of 65535
//   the rest    payload
//
//   kind 0  quirnel.qnl = payload; with the flag also quirnel.qnb = payload
//   kind 1  payload split at the cut: quirnel.qnl = head, quirnel.qnb = tail
//   kind 2  an interrupted run: quirnel.qnb = payload, quirnel.neu = its
//           conversion cut at the cut point; with the flag quirnel.qnl = the
//           same with one byte changed, a damaged version-8 file, instead
//   kind 3  quirnel.qnl = the whole conversion of the payload (a version-8
//           file); with the flag quirnel.qnb = payload (converted before)
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "file_system.h"
#include "reference_conversion.h"

namespace qnl::fuzz {

// The operations fuzz_faults fails, chosen by the low three bits of its first
// byte; the seeds in fuzz/corpus-faults are named by them.
struct FaultOp {
  FileOp op;
  const char* name;
};
inline constexpr FaultOp kFaultOps[] = {
    {FileOp::kOpen, "open"},    {FileOp::kCreate, "create"}, {FileOp::kRead, "read"},
    {FileOp::kWrite, "write"},  {FileOp::kSync, "sync"},     {FileOp::kClose, "close"},
    {FileOp::kErase, "remove"}, {FileOp::kRename, "rename"},
};
static_assert(std::size(kFaultOps) == 8);

struct Files {
  std::optional<std::string> data, backup, fresh;  // fresh: quirnel.neu
  bool damaged_version8 = false;                   // quirnel.qnl, beside its original
};

inline Files FilesFromInput(const std::uint8_t* bytes, std::size_t size) {
  Files files;
  if (size < 3) {
    files.data = std::string(reinterpret_cast<const char*>(bytes), size);
    return files;
  }
  const unsigned kind = bytes[0] & 3u;
  const bool flag = (bytes[0] & 4u) != 0;
  const std::uint64_t cut = bytes[1] | (bytes[2] << 8);
  std::string payload(reinterpret_cast<const char*>(bytes + 3), size - 3);
  auto at = [cut](std::size_t length) { return static_cast<std::size_t>(length * cut / 65535); };
  switch (kind) {
    case 0:
      files.data = payload;
      if (flag) files.backup = payload;
      break;
    case 1:
      files.data = payload.substr(0, at(payload.size()));
      files.backup = payload.substr(at(payload.size()));
      break;
    case 2: {
      std::string converted = testing::ReferenceConversion(payload);
      std::string part = converted.substr(0, at(converted.size()));
      if (flag && !part.empty()) {
        part[part.size() / 2] ^= 0x01;
        files.damaged_version8 = true;
        files.data = part;
      } else {
        files.fresh = part;
      }
      files.backup = payload;
      break;
    }
    default:
      files.data = testing::ReferenceConversion(payload);
      if (flag) files.backup = payload;
      break;
  }
  return files;
}

}  // namespace qnl::fuzz
