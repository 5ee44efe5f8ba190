// What the list formats of pixel-art palettes share: the first 16 of a list of
// colours, and a line's three decimal levels.
#pragma once

#include <string_view>

#include "interchange/text_input.h"

// Collects the colours of a list format: the first 16 count, the rest are noted.
struct color_list {
    palette colors;
    int count = 0;
    void add(const dac_color& c) {
        if (count < color_text_registers) colors[static_cast<std::size_t>(count)] = c;
        ++count;
    }
    palette finish(reading_notes& notes) const {
        if (count < color_text_registers)
            fail_in_file("holds " + std::to_string(count) + " colours; a palette needs 16");
        if (count > color_text_registers)
            notes.warnings.push_back("holds " + std::to_string(count) + " colours; the first 16 are taken");
        return colors;
    }
};

// Three decimal levels of 0 to 255 separated by spaces, then anything (a name).
dac_color decimal_triple_at(std::string_view text, long line, reading_notes& notes);
