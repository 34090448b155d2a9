// How a fuzz input becomes the files of a directory, shared by the target and
// the seed generator.
//
//   byte 0      kind (low two bits), a flag (bit 2) and a second flag (bit 3)
//   bytes 1-2   a cut point, little-endian, as a fraction of 65535
//   the rest    payload
//
//   kind 0  quirnel.qnl = payload; with the flag also quirnel.qnb = payload;
//           with the second flag the payload's records spread among empty
//           ones first: byte 1 of them before the first, byte 2 after each
//           (at most kMostSpreadRecords in all)
//   kind 1  payload split at the cut: quirnel.qnl = head, quirnel.qnb = tail
//   kind 2  an interrupted run: quirnel.qnb = payload, quirnel.neu = its
//           conversion cut at the cut point; with the flag quirnel.qnl = the
//           same with one byte changed, a damaged version-8 file, instead
//   kind 3  quirnel.qnl = the whole conversion of the payload (a version-8
//           file); with the flag quirnel.qnb = payload (converted before); with
//           the second flag each record's eight alignment-gap bytes are bytes
//           1 and 2 in turn, as another writer may leave them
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
  bool version8 = false;                           // quirnel.qnl, whole records
};

// Enough for records one in every hundred, few enough that a run stays quick
// (its conversion is 1.5 MB).
inline constexpr std::size_t kMostSpreadRecords = 128;

// The 184-byte records of `payload` (its tail dropped) with `before` empty
// records ahead of the first and `after` behind each.
inline std::string Spread(const std::string& payload, std::size_t before, std::size_t after) {
  const std::string empty(184, '\0');
  std::string file;
  auto add = [&](const std::string& record) {
    if (file.size() < kMostSpreadRecords * 184) file += record;
  };
  for (std::size_t i = 0; i < before; ++i) add(empty);
  for (std::size_t at = 0; at + 184 <= payload.size(); at += 184) {
    add(payload.substr(at, 184));
    for (std::size_t i = 0; i < after; ++i) add(empty);
  }
  return file;
}

inline Files FilesFromInput(const std::uint8_t* bytes, std::size_t size) {
  Files files;
  if (size < 3) {
    files.data = std::string(reinterpret_cast<const char*>(bytes), size);
    return files;
  }
  const unsigned kind = bytes[0] & 3u;
  const bool flag = (bytes[0] & 4u) != 0;
  const bool second_flag = (bytes[0] & 8u) != 0;
  const std::uint64_t cut = bytes[1] | (bytes[2] << 8);
  std::string payload(reinterpret_cast<const char*>(bytes + 3), size - 3);
  auto at = [cut](std::size_t length) { return static_cast<std::size_t>(length * cut / 65535); };
  switch (kind) {
    case 0:
      if (second_flag) payload = Spread(payload, bytes[1], bytes[2]);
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
      if (second_flag)
        for (std::size_t record = 0; record < files.data->size(); record += 11824)
          for (std::size_t gap : {10124, 10125, 10126, 10127, 11820, 11821, 11822, 11823})
            (*files.data)[record + gap] = static_cast<char>(bytes[1 + gap % 2]);
      files.version8 = !files.data->empty();
      if (flag) files.backup = payload;
      break;
  }
  return files;
}

}  // namespace qnl::fuzz
