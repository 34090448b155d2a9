// A conversion host that records what the run asked of it.
#pragma once

#include <stdexcept>
#include <string>

#include "conversion_host.h"

namespace qnl::testing {

// Keeps the latest status text and progress figures, counts the staging, status and disable calls,
// and passes text staging on to a TextControlStager of its own. Set throw_at_stage before the run
// to make one staging call fail.
class RecordingHost final : public ConversionHost {
 public:
  std::u16string StageNotes(const std::u16string& text) override {
    if (++staged == throw_at_stage) throw std::runtime_error("control failed");
    return staging_.StageNotes(text);
  }
  void SetStatus(const std::string& text) override {
    status = text;
    ++status_calls;
  }
  void DisableConvert() override { ++disabled; }
  void ShowProgress(std::uint64_t done, std::uint64_t total) override {
    progress_done = done;
    progress_total = total;
  }

  std::string status;
  int status_calls = 0;
  int disabled = 0;
  int staged = 0;
  // Compared after staged has risen, so 1 fails the first call and 0 none.
  int throw_at_stage = 0;
  std::uint64_t progress_done = 0, progress_total = 0;

 private:
  TextControlStager staging_;
};

}  // namespace qnl::testing
