// A panel: a plain surface with a 3-D bevel and a caption drawn centred. It
// hands its children's notifications on to its parent, so that the form
// receives them whichever panel the control lies on. Screen readers take the
// caption for its name, told anew at each change.
#pragma once

#include <string>

#include "gdi.h"
#include "window.h"

namespace qnl::ui {

struct PanelLook {
  COLORREF colour, light, dark, text;
  bool inner_lowered;  // a second, lowered bevel inside the raised one
};

class Panel final : public Window {
 public:
  Panel() = default;
  ~Panel() override { Destroy(); }

  bool Create(HWND parent, RECT place, const PanelLook& look, HFONT font, const wchar_t* caption);
  // Tells screen readers that the caption is a status, read at each change.
  void ServeAsStatus();
  // Paints in look from now on.
  void SetLook(const PanelLook& look);
  // The area inside the bevels, where controls that fill the panel go.
  RECT InnerRect() const;
  // The character height in pixels the caption is drawn at: the font's own
  // unless the caption is too wide for it.
  int CaptionHeight() const;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Paint(HDC dc) const;
  Font FittingFont(HDC dc, const std::wstring& caption) const;
  int BevelWidth() const { return look_.inner_lowered ? 2 : 1; }

  PanelLook look_{};
  HFONT font_ = nullptr;
  Brush background_;
  bool status_ = false;
};

}  // namespace qnl::ui
