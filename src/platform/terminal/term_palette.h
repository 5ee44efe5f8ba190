// How the display's colours reach the terminal: the ANSI slots of the default mode's
// registers and the escape sequences that set and query colours.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vga/vga_device.h"

// The ANSI colour that shows default-mode register i: the VGA numbers blue as 1 and
// red as 4, the terminal the other way round.
inline constexpr int term_ansi_slot[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

inline std::uint8_t term_8_bits(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// "rgb:hh/hh/hh" of a six-bit colour.
void term_append_color_spec(std::string& out, vga_rgb color);

// OSC 4 setting one colour entry, ended by BEL.
void term_append_set_color(std::string& out, int entry, vga_rgb color);

// The Linux console's own palette sequence for one of its 16 colours.
void term_append_linux_color(std::string& out, int slot, vga_rgb color);
