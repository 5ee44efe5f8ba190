// Colour escape sequences.
#include "platform/terminal/term_palette.h"

#include <cstdio>

void term_append_color_spec(std::string& out, vga_rgb color) {
    char text[16];
    std::snprintf(text, sizeof text, "rgb:%02x/%02x/%02x", color_8_bits(color.red), color_8_bits(color.green),
                  color_8_bits(color.blue));
    out += text;
}

void term_append_set_color(std::string& out, int entry, vga_rgb color) {
    out += "\033]4;" + std::to_string(entry) + ";";
    term_append_color_spec(out, color);
    out += '\a';
}

void term_append_linux_color(std::string& out, int slot, vga_rgb color) {
    char text[16];
    std::snprintf(text, sizeof text, "\033]P%x%02x%02x%02x", slot, color_8_bits(color.red),
                  color_8_bits(color.green), color_8_bits(color.blue));
    out += text;
}
