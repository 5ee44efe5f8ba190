// The legibility report as a picture: swatches, the grid of every colour on every
// colour, and sample terminal text, for normal vision and each simulated deficiency.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "legibility/legibility_fix.h"

// An indexed PNG file's bytes. title heads the picture (printable ASCII; other bytes
// are drawn as the font's box).
std::vector<std::uint8_t> legibility_picture(const std::string& title, const legibility_report& report,
                                             const legibility_options& options);
