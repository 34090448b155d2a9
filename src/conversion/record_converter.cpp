#include "record_converter.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "codepage.h"

namespace qnl {
namespace {

using S3 = Satz3_00;
using S8 = Satz8_00;

struct SlotMove {
  Field from;
  Field to;
  std::size_t capacity;
};

constexpr SlotMove kSlotMoves[] = {
    {S3::Text1, S8::Text1, kTextCapacity},  {S3::Text2, S8::Text2, kTextCapacity},
    {S3::Text3, S8::Text3, kTextCapacity},  {S3::Kurz1, S8::Kurz1, kShortCapacity},
    {S3::Kurz2, S8::Kurz2, kShortCapacity}, {S3::Text4, S8::Text4, kTextCapacity},
    {S3::Text5, S8::Text5, kTextCapacity},
};

constexpr Field kClearedSlots[] = {S8::Text6,   S8::Text7,   S8::Text8,  S8::Text9, S8::Text10,
                                   S8::Lang1,   S8::Lang2,   S8::Lang3,  S8::Lang4, S8::Mittel1,
                                   S8::Mittel2, S8::Mittel3, S8::Mittel4};

constexpr Field kZeroedValues[] = {S8::Wert2,  S8::Wert3,  S8::Wert4,  S8::Wert5,  S8::Wert6,
                                   S8::Wert7,  S8::Zahl1,  S8::Zahl2,  S8::Zahl3,  S8::Zahl4,
                                   S8::Zahl5,  S8::Zahl6,  S8::Zahl7,  S8::Zahl8,  S8::Zahl9,
                                   S8::Zahl10, S8::Zahl11, S8::Zahl12, S8::Zahl13, S8::Zahl14};

struct Range {
  std::size_t begin;
  std::size_t end;
};

// Besides the notes area, the bytes of the target buffer that a conversion can
// make non-zero.
constexpr Range kLiveRanges[] = {
    {S8::Text1.offset, S8::Text3.end()},
    {S8::Wert1.offset, S8::Wert1.end()},
    {S8::Kurz1.offset, S8::Text5.end()},
};
static_assert(S8::Text2.offset == S8::Text1.end() && S8::Text3.offset == S8::Text2.end() &&
              S8::Memo.offset == S8::Text3.end());
static_assert(S8::Kurz2.offset == S8::Kurz1.end() && S8::Text4.offset == S8::Kurz2.end() &&
              S8::Text5.offset == S8::Text4.end());

// Whether the bytes EmitInto leaves alone are zero: all but the live ranges and
// the first memo_used bytes of the notes area.
[[maybe_unused]] bool ZeroOutsideLiveBytes(const unsigned char* record, std::size_t memo_used) {
  auto zero = [record](std::size_t begin, std::size_t end) {
    return std::all_of(record + begin, record + end, [](unsigned char b) { return b == 0; });
  };
  std::size_t at = 0;  // where the next gap between live ranges begins
  for (const Range& range : kLiveRanges) {
    // The notes area opens the gap behind the first range.
    if (!zero(at == S8::Memo.offset ? at + memo_used : at, range.begin)) return false;
    at = range.end;
  }
  return zero(at, S8::kSize);
}

}  // namespace

void RecordConverter::Convert(const unsigned char* source, NotesStager& notes) {
  std::memcpy(source_.bytes(), source, S3::kSize);

  for (const SlotMove& move : kSlotMoves)
    target_.WriteSlot(move.to, source_.ReadSlot(move.from), move.capacity);

  std::u16string staged = notes.StageNotes(DecodeWindows1252(source_.ReadSlot(S3::Memo)));
  if (!staged.empty()) {
    std::string text = EncodeWindows1252(staged);
    target_.WriteZeroText(S8::Memo, text, kMemoLimit);
    memo_used_ = std::max(memo_used_, std::min(text.size(), kMemoLimit) + 1);
  } else {
    // Clears the whole area: past memo_used_ it never left zero.
    std::memset(target_.bytes() + S8::Memo.offset, 0, memo_used_);
  }

  target_.CopyField(S8::Wert1, source_.FieldBytes(S3::Wert1));
  for (const Field& value : kZeroedValues) target_.Zero(value);
  for (const Field& slot : kClearedSlots) target_.ClearSlot(slot);
}

void RecordConverter::EmitInto(unsigned char* out) const {
  assert(ZeroOutsideLiveBytes(target_.bytes(), memo_used_) &&
         ZeroOutsideLiveBytes(out, memo_used_));
  std::memcpy(out + S8::Memo.offset, target_.bytes() + S8::Memo.offset, memo_used_);
  for (const Range& range : kLiveRanges)
    std::memcpy(out + range.begin, target_.bytes() + range.begin, range.end - range.begin);
}

}  // namespace qnl
