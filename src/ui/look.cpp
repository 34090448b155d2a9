/*
 * Picks the colours the window paints with. ApplyStyle loads a style from the module's resources
 * and falls back to StandardPalette; ProgramLook then chooses between that result and the current
 * system colours. The two are linked by draws_buttons, which is false in the standard palette.
 */
#include "look.h"

#include <windows.h>

#include <string_view>

#include "ui_texts.h"

namespace qnl::ui {

// The type under which the program carries its styles.
constexpr wchar_t kStyleResourceType[] = L"VISUALSTYLE";

Palette ApplyStyle(const std::wstring& name,
                   const std::function<void(const std::wstring&)>& report) {
  HMODULE module = GetModuleHandleW(nullptr);
  if (HRSRC found = FindResourceW(module, name.c_str(), kStyleResourceType)) {
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes) {
      // Resource data carries no terminating NUL, so its length has to come from SizeofResource.
      std::string_view text(static_cast<const char*>(bytes), SizeofResource(module, found));
      if (auto palette = ParsePalette(text)) return *palette;
    }
  }
  // Reached when the resource is missing, cannot be loaded or does not parse.
  report(StyleNotFoundText(name));
  return StandardPalette();
}

Palette StandardPalette() {
  Palette p{};
  p.window = GetSysColor(COLOR_BTNFACE);
  p.panel = GetSysColor(COLOR_INACTIVECAPTION);
  p.bevel_light = GetSysColor(COLOR_BTNHIGHLIGHT);
  p.bevel_dark = GetSysColor(COLOR_BTNSHADOW);
  p.text = GetSysColor(COLOR_BTNTEXT);
  p.field = GetSysColor(COLOR_WINDOW);
  p.field_text = GetSysColor(COLOR_WINDOWTEXT);
  p.selection = GetSysColor(COLOR_HIGHLIGHT);
  p.selection_text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  p.button = GetSysColor(COLOR_BTNFACE);
  p.button_pressed = GetSysColor(COLOR_BTNSHADOW);
  p.button_border = GetSysColor(COLOR_WINDOWFRAME);
  p.button_text = GetSysColor(COLOR_BTNTEXT);
  p.disabled_text = GetSysColor(COLOR_GRAYTEXT);
  p.draws_buttons = false;
  return p;
}

bool HighContrastOn() {
  HIGHCONTRASTW contrast{};
  // Windows requires the size to be filled in before the call.
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

Palette ProgramLook(bool high_contrast, const Palette& style) {
  return high_contrast || !style.draws_buttons ? StandardPalette() : style;
}

std::wstring StyleNotFoundText(const std::wstring& name) {
  std::wstring text = text::kStyleNotFound;
  // The template must contain %s: without it find gives npos and replace throws.
  return text.replace(text.find(L"%s"), 2, name);
}

}  // namespace qnl::ui
