// The device's 8 x 8 glyphs for the printable ASCII characters.
#pragma once

#include <array>
#include <cstdint>

// Eight rows, bit 7 the leftmost pixel. Bytes without a glyph show a hollow box.
const std::array<std::uint8_t, 8>& vga_glyph(std::uint8_t ch);
