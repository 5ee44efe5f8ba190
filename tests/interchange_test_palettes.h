// Palettes for the tinctor-palette tests: each register a colour of its own.
#pragma once

#include "interchange/palette.h"

// Every component distinct within a colour, 10 (a line feed in binary forms) and 13
// among them, and the ends 0 and 63.
inline const palette distinct_palette = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {10, 13, 10},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {13, 10, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

// The standard 16 colours the editor starts with.
inline const palette standard_palette = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};
