// What the conversion needs of its front end (the window or the command line).
#pragma once

#include <cstdint>
#include <string>

namespace qnl {

// Passes a record's notes text through the front end's text control and gives
// back what the control then holds.
class NotesStager {
 public:
  virtual ~NotesStager() = default;
  virtual std::u16string StageNotes(const std::u16string& text) = 0;
};

class ConversionHost : public NotesStager {
 public:
  // Shows a status text (UTF-8) in the status line.
  virtual void SetStatus(const std::string& text) = 0;
  virtual void DisableConvert() = 0;
  // Called now and then during a long run; done and total count records.
  virtual void ShowProgress(std::uint64_t done, std::uint64_t total) {
    (void)done;
    (void)total;
  }
  // Asked before each write of the new file: true stops the run there, and it
  // ends as if it had never started (Ctrl+C at the command line).
  virtual bool CancelRequested() { return false; }
};

// What staging through a text control comes to: a control keeps text only up
// to its first NUL character.
class TextControlStager final : public NotesStager {
 public:
  std::u16string StageNotes(const std::u16string& text) override {
    return text.substr(0, text.find(u'\0'));
  }
};

}  // namespace qnl
