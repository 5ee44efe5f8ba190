// The colours of a picture on the display's six-bit grid, and the few that
// reproduce them best: a weighted k-means in OKLab with deterministic seeds.
#pragma once

#include <vector>

#include "color/color_oklab.h"
#include "interchange/palette.h"
#include "picture/picture_file.h"

struct picture_color {
    dac_color color;
    long pixels = 0;  // how many pixels show it (or, after quantising, are given it)
    color_lab lab;
};

// Every six-bit colour the picture's pixels round to, with its count, in grid order.
std::vector<picture_color> picture_histogram(const picture& p);

// At most k colours that stand for the histogram's, most pixels first (ties in
// grid order). A histogram of k colours or fewer comes back as it is. A colour
// that more than half of its cluster's pixels show is kept exactly; the others are
// the six-bit colour nearest to their cluster's mean in OKLab. The same input
// gives the same output on every run.
std::vector<picture_color> quantise_colors(const std::vector<picture_color>& histogram, int k);
