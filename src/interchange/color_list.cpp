// The decimal levels of the list formats.
#include "interchange/color_list.h"

#include <string>

dac_color decimal_triple_at(std::string_view text, long line, reading_notes& notes) {
    int c[3];
    for (int k = 0; k < 3; ++k) {
        text = trim(text);
        std::size_t end = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (!parse_decimal(text.substr(0, end), c[k]))
            fail_at_line(line, "'" + std::string(text) + "' is not red, green and blue from 0 to 255");
        if (c[k] > 255) fail_at_line(line, "level " + std::to_string(c[k]) + " is outside 0 to 255");
        text = text.substr(end);
    }
    return notes.from_8_bits(c[0], c[1], c[2]);
}
