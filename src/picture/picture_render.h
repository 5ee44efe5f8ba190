// A picture drawn in a palette of 16 colours: indices kept, or each pixel mapped
// to the nearest colour in OKLab, plain or dithered.
#pragma once

#include <cstdint>
#include <vector>

#include "interchange/palette.h"
#include "picture/picture_file.h"

enum class dither_kind { none, ordered, diffusion };

struct rendered_picture {
    std::vector<std::uint8_t> indices;  // width * height, 0 to 15
    long mapped_indices = 0;            // indexed pixels past 15, mapped by colour instead
};

// An indexed picture keeps its indices 0 to 15 (they are the registers); any other
// pixel, and every pixel of a picture without indices, takes the nearest of the 16
// colours, with the dithering asked for.
rendered_picture render_in_palette(const picture& p, const palette& colors, dither_kind dither);
