// The readers, writers and recognisers behind the format table, one group per file.
#pragma once

#include "interchange/formats.h"

#define TINCTOR_CODEC(name)                                                         \
    palette read_##name(const byte_string& bytes, reading_notes& notes);            \
    byte_string write_##name(const palette& colors, const terminal_extras& extras); \
    likeness recognise_##name(const byte_string& bytes);

// editor_forms.cpp: the editor's own three forms and raw DAC dumps.
TINCTOR_CODEC(pal)
TINCTOR_CODEC(msc)
TINCTOR_CODEC(turboc)
TINCTOR_CODEC(dac)
// pixel_formats.cpp: pixel-art and retro palettes.
TINCTOR_CODEC(gpl)
TINCTOR_CODEC(jasc)
TINCTOR_CODEC(hex)
TINCTOR_CODEC(paintnet)
TINCTOR_CODEC(act)
TINCTOR_CODEC(riff)
// png_format.cpp: a PNG swatch strip.
TINCTOR_CODEC(png_strip)
// terminal_formats.cpp: terminal configurations, in ANSI order.
TINCTOR_CODEC(xresources)
TINCTOR_CODEC(kitty)
TINCTOR_CODEC(alacritty_toml)
TINCTOR_CODEC(alacritty_yaml)
TINCTOR_CODEC(foot)
TINCTOR_CODEC(wezterm)
TINCTOR_CODEC(windows_terminal)
TINCTOR_CODEC(iterm)
TINCTOR_CODEC(konsole)
TINCTOR_CODEC(setvtrgb)
TINCTOR_CODEC(osc)

#undef TINCTOR_CODEC

inline std::string_view text_of(const byte_string& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline byte_string bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
