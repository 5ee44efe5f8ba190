// The display's six-bit grid seen in OKLab: the OKLab colour of a six-bit colour,
// and the six-bit colour nearest to an OKLab colour.
#pragma once

#include <cstdint>

#include "color/color_oklab.h"

// The linear light of a six-bit level (0 to 63) as the display shows it.
double color_linear_of_level(std::uint8_t six);

// The OKLab colour a six-bit DAC colour shows (through its eight-bit levels).
color_lab color_oklab_of_dac(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The six-bit colour (red, green, blue into dac) nearest to target in OKLab; a
// colour outside the gamut gets the nearest colour inside it.
void color_nearest_dac(color_lab target, std::uint8_t dac[3]);
