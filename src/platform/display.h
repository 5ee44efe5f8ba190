// Display service: the graphics and text operations the program draws with.
#pragma once

#include <cstdint>

// A colour as the display takes it: red in bits 0-7, green 8-15, blue 16-23.
using packed_color = std::uint32_t;

// What gfx_remap_entry returns for an index the mode does not have.
inline constexpr packed_color gfx_bad_index = 0xFFFFFFFFu;

inline constexpr std::int16_t gfx_mode_graphics = 19;  // 320 x 200, 256 colours
inline constexpr std::int16_t gfx_mode_default = -1;   // the mode active at start
inline constexpr short gfx_fill = 3;                   // gfx_fill_rect control

struct gfx_text_pos {
    short row;
    short column;
};

// Returns the number of text rows of the new mode, or 0 when it cannot be set.
short gfx_set_mode(std::int16_t mode);
// Sets a palette register and returns what it held before, read from the register.
packed_color gfx_remap_entry(std::int16_t index, packed_color color);
// Sets a palette register as gfx_remap_entry does, for a caller that does not need
// the colour it held: the display need not read the register first.
void gfx_set_entry(std::int16_t index, packed_color color);
short gfx_set_color(short color);
void gfx_fill_rect(short control, short x1, short y1, short x2, short y2);
short gfx_set_text_color(short color);
gfx_text_pos gfx_set_text_pos(short row, short column);
gfx_text_pos gfx_get_text_pos();
void gfx_write_text(const char* text);
