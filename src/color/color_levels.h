// Colour levels: the display's six-bit DAC components and the eight-bit ones of
// terminals and image files, converted the same way everywhere.
#pragma once

#include <cstdint>

inline constexpr int color_dac_max = 63;

// The eight-bit level the display shows for a six-bit component (0 to 63): the
// six bits, then their top two again, so 0 is 0x00 and 63 is 0xFF.
constexpr std::uint8_t color_8_bits(std::uint8_t six) {
    return static_cast<std::uint8_t>((six << 2) | (six >> 4));
}

// The six-bit component whose eight-bit level is nearest to eight. Two levels can
// be equally near (they lie four apart); the tie goes to the one whose exact scale
// v * 255 / 63 is nearer. color_6_bits(color_8_bits(v)) is v for every v.
constexpr std::uint8_t color_6_bits(std::uint8_t eight) {
    int best = 0;
    for (int v = 1; v <= color_dac_max; ++v) {
        const int d = color_8_bits(static_cast<std::uint8_t>(v)) - eight;
        const int b = color_8_bits(static_cast<std::uint8_t>(best)) - eight;
        const int dd = d < 0 ? -d : d, bb = b < 0 ? -b : b;
        // Exact scales compared in 63rds of a level, to stay in integers.
        const int e = v * 255 - eight * 63, f = best * 255 - eight * 63;
        if (dd < bb || (dd == bb && (e < 0 ? -e : e) < (f < 0 ? -f : f))) best = v;
    }
    return static_cast<std::uint8_t>(best);
}
