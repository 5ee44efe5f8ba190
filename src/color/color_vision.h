// Colour-vision deficiencies: how a colour looks to a protan, deutan or tritan eye.
#pragma once

#include <array>

#include "color/color_contrast.h"

enum class color_deficiency { protan, deutan, tritan };

inline constexpr int color_deficiencies = 3;

// Their names, in the order of color_deficiency.
inline constexpr const char* color_deficiency_names[color_deficiencies] = {"protan", "deutan", "tritan"};

// "protan", "deutan" or "tritan".
const char* color_deficiency_name(color_deficiency d);

// A 3 x 3 matrix on linear RGB, row-major.
using color_matrix = std::array<std::array<double, 3>, 3>;

// The simulation matrix at a severity from 0 (normal vision) to 1 (dichromacy),
// interpolated between the published steps of 0.1. Severities outside are clamped.
color_matrix color_deficiency_matrix(color_deficiency d, double severity);

// c as the deficient eye sees it, kept inside the display's gamut.
color_rgb color_simulate(color_deficiency d, double severity, color_rgb c);

// The same on linear components with a matrix at hand, for many colours at a time.
struct color_linear {
    double red = 0, green = 0, blue = 0;
};
color_linear color_linear_of(color_rgb c);
color_linear color_simulate_linear(const color_matrix& m, color_linear c);
