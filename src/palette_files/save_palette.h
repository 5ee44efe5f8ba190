// The save command behind the S, G and B keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "palette_files/palette_forms.h"

// Asks for a file name on text row 23 and writes the colours of display indices 16
// to 31: 'G' an MSC header, 'B' a Turbo C header, anything else the palette file.
void save_palette(char letter);

// The file save_palette writes for letter, text-mode encoded, reading each colour
// back from the display; out has room for save_max_bytes. Returns the length.
inline constexpr std::size_t save_max_bytes = palette_form_max_bytes;
std::size_t format_palette(char letter, std::uint8_t* out);
