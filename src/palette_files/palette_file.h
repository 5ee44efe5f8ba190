// The internal palette file: 16 records of red, green, blue and a zero byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/display.h"

// Entry i of the palette being edited shows in display index swatch_base + i; the
// save command reads the colours back from there.
inline constexpr std::int16_t swatch_base = 16;

inline constexpr std::size_t palette_file_data_bytes = 64;
// Encoded, the 64 data bytes take at most twice as many.
inline constexpr std::size_t palette_file_max_bytes = 2 * palette_file_data_bytes;

// Loads the named file's 16 colours into display registers 0 to 15, or says on
// standard output that it cannot be opened. Each whole record the file holds sets
// its register; a register whose record the file lacks, or holds only in part,
// keeps its colour, so an empty file, or one whose read fails, changes nothing.
void load_palette_file(const char* name);

// Loads stored (the bytes of a file, up to its first palette_file_max_bytes + 1)
// into display registers 0 to 15, as load_palette_file does once the file is read.
void load_palette_data(const std::uint8_t* stored, std::size_t length);

// The colour display index holds, read by setting it black and at once back.
packed_color read_back_color(std::int16_t index);

// The 16 colours of display indices swatch_base to swatch_base + 15, each read back.
void read_back_swatches(packed_color colors[16]);

// The 16 records of the colours in display indices 16 to 31, text-mode encoded,
// into out (room for palette_file_max_bytes); returns the length.
std::size_t write_palette_records(std::uint8_t* out);
