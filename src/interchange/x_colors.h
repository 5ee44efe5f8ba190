// X's colour forms, as Xresources, kitty and OSC sequences write them.
#pragma once

#include <string_view>

#include "interchange/palette.h"

// "#rrggbb" and "rgb:r/g/b" with one to four hexadecimal digits each: three eight-bit levels.
bool parse_x_color(std::string_view text, int rgb[3]);

// A colour value at line, rounded into six bits, or an error there.
dac_color x_color_at(std::string_view text, long line, reading_notes& notes);
