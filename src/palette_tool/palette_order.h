// The orders tinctor-palette sorts colours in: OKLab lightness, or hue with the
// greys first; equal keys keep their order.
#pragma once

#include <string>

#include "interchange/palette.h"

enum class color_order { lightness, hue };

// Sorts [first, last) stably in that order.
void sort_colors(dac_color* first, dac_color* last, color_order order);
