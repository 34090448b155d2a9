/*
 * Judges whether the data file still holds what converting the backup yields, without writing a
 * converted file. CompareWithConversion opens both files and hands them to CompareFiles, which
 * first has the backup's format checked, then converts it again in batches and sets each batch
 * beside the stored records. The same pass feeds both checksums, so the reads must follow each
 * other without gap or overlap: paired records first, then what lies beyond them. Counts gathered
 * on the way decide the verdict, and the data file's own format is looked at only when no record
 * matched.
 */
#include "conversion_compare.h"

#include <algorithm>
#include <vector>

#include "conversion_stream.h"
#include "data_file_check.h"
#include "data_file_names.h"
#include "path_join.h"
#include "record_file.h"
#include "records.h"
#include "sha256.h"
#include "status_texts.h"

namespace qnl {
namespace {

using S8 = Satz8_00;

// The verdict stays at its default, kNotPossible, so only the text and the cause need setting.
Comparison NotPossible(const char* text, const FileFailure& cause = {}) {
  Comparison comparison;
  comparison.status = text;
  comparison.cause = cause;
  return comparison;
}

// Opens the file under name for reading, or says why it cannot be compared.
const char* OpenToCompare(FileSystem& fs, const std::string& name, const char* missing,
                          const char* not_a_file, const char* unreadable, std::size_t record_size,
                          RecordFile& file) {
  // A name that is taken but is no file, such as a directory, gets a text of its own instead of
  // being called missing.
  if (!fs.FileExists(name)) return fs.NameTaken(name) ? not_a_file : missing;
  file.Open(fs.OpenSharedForReading(name), record_size);
  return file.IsOpen() ? nullptr : unreadable;
}

}  // namespace

Comparison CompareWithConversion(FileSystem& fs, const std::string& directory, ReadBlock& block) {
  const std::string data_name = JoinPath(directory, kDataFileName);
  const std::string backup_name = JoinPath(directory, kBackupFileName);
  RecordFile data, backup;
  if (const char* refusal =
          OpenToCompare(fs, data_name, status::kCompareNoData, status::kCompareDataNotAFile,
                        status::kCompareDataUnreadable, Satz3_00::kSize, data))
    return NotPossible(refusal, {data.Error(), kDataFileName});
  // Reached only once the data file is open, so when both files have a problem the data file's is
  // the one reported.
  if (const char* refusal =
          OpenToCompare(fs, backup_name, status::kCompareNoBackup, status::kCompareBackupNotAFile,
                        status::kCompareBackupUnreadable, Satz3_00::kSize, backup))
    return NotPossible(refusal, {backup.Error(), kBackupFileName});
  return CompareFiles(data, backup, block);
}

Comparison CompareFiles(RecordFile& data, RecordFile& backup, ReadBlock& block) {
  // Converting what is no original would compare nothing.
  switch (CheckDataFile(backup, block)) {
    // An empty backup also counts as old records: it gives zero pairs, and whatever the data file
    // holds is then added.
    case DataFileKind::kOldRecords:
      break;
    case DataFileKind::kUnreadable:
      return NotPossible(status::kCompareBackupUnreadable, {backup.Error(), kBackupFileName});
    default:
      return NotPossible(status::kCompareBackupNotOld);
  }

  Comparison c;
  c.records = static_cast<std::uint64_t>(backup.SizeInRecords());
  const auto data_bytes = static_cast<std::uint64_t>(data.SizeInBytes());
  const std::uint64_t data_whole = data_bytes / S8::kSize;
  Sha256 data_digest, backup_digest;
  auto differs = [&](std::uint64_t record) {
    // The old value of the count is tested, so only the first difference sets the number; index 0
    // is reported as record 1.
    if (c.different++ == 0) c.first_different = record + 1;
  };
  // Every byte of quirnel.qnl is read once, in order: the records beside the
  // original's here, the rest below.
  const bool paired = PairWithConversion(
      data, backup, block,
      [&](std::uint64_t first, const unsigned char* converted, const unsigned char* stored,
          std::size_t /*count*/, std::size_t n) {
        data_digest.Update(stored, n * S8::kSize);
        for (std::size_t i = 0; i < n; ++i) {
          // The converted record goes first because SameFields takes text lengths from its first
          // argument; bytes behind a text's end therefore make no difference.
          if (SameFields(converted + i * S8::kSize, stored + i * S8::kSize))
            ++c.same;
          else
            differs(first + i);
        }
        // Going on even when the data file has run out (n is 0) lets the backup's checksum take in
        // its remaining records.
        return true;
      },
      &backup_digest);
  if (!paired) {
    // The callback never stops the stream, so a false result means a read failed, and this tells
    // in which file.
    if (data.Failed())
      return NotPossible(status::kCompareDataUnreadable, {data.Error(), kDataFileName});
    return NotPossible(status::kCompareBackupUnreadable, {backup.Error(), kBackupFileName});
  }
  // The original's bytes after its last whole record, for its checksum.
  const std::uint64_t backup_whole_bytes = c.records * Satz3_00::kSize;
  const auto backup_bytes = static_cast<std::uint64_t>(backup.SizeInBytes());
  if (backup_bytes > backup_whole_bytes) {
    const auto tail = static_cast<std::size_t>(backup_bytes - backup_whole_bytes);
    // The tail is shorter than one old record, so it fits the block's first slot.
    if (backup.ReadBytesAt(backup_whole_bytes, block.Record(0), tail) != tail)
      return NotPossible(status::kCompareBackupUnreadable, {backup.Error(), kBackupFileName});
    backup_digest.Update(block.Record(0), tail);
  }
  // Past the original's records, or from a torn record on: what quirnel.qnl
  // holds beyond the pairs.
  std::vector<unsigned char> piece(kBatchRecords * S8::kSize);
  // Exactly where the pairs ended: with 10 whole records against 12 originals, reading goes on at
  // byte 10 * S8::kSize, with the torn rest if there is one.
  const std::uint64_t paired_whole = std::min(data_whole, c.records);
  for (std::uint64_t at = paired_whole * S8::kSize; at < data_bytes;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), data_bytes - at));
    if (data.ReadBytesAt(at, piece.data(), n) != n)
      return NotPossible(status::kCompareDataUnreadable, {data.Error(), kDataFileName});
    data_digest.Update(piece.data(), n);
    at += n;
  }
  const std::uint64_t data_records = (data_bytes + S8::kSize - 1) / S8::kSize;   // a torn one too
  // With 10 whole records, a torn one and 12 originals, data_records is 11: record 11 counts as
  // different and one as missing. Torn after the last original, it counts as added instead.
  if (data_whole < c.records && data_records > data_whole) differs(data_whole);  // torn inside
  c.added = data_records > c.records ? data_records - c.records : 0;
  c.missing = data_records < c.records ? c.records - data_records : 0;
  c.data_sha256 = data_digest.HexDigest();
  c.backup_sha256 = backup_digest.HexDigest();
  if (c.different == 0 && c.added == 0 && c.missing == 0) {
    c.verdict = Comparison::kSame;
    c.status = status::CompareSame(c.records);
    return c;
  }
  // Nothing alike: the format tells whether quirnel.qnl is version 8 at all.
  if (c.same == 0) {
    // An empty data file beside a backup with records ends here too, since the check calls zero
    // bytes old records.
    const DataFileKind kind = CheckDataFile(data, block);
    if (kind == DataFileKind::kOldRecords || kind == DataFileKind::kNotOldRecords) {
      // A fresh result drops the counts, which mean nothing for another format; the checksums
      // stay, as both files have been read whole.
      Comparison refused = NotPossible(status::kCompareNotVersion8);
      refused.data_sha256 = c.data_sha256;
      refused.backup_sha256 = c.backup_sha256;
      return refused;
    }
  }
  c.verdict = Comparison::kChanged;
  c.status = status::CompareChanged(c.different, c.first_different, c.added, c.missing);
  return c;
}

}  // namespace qnl
