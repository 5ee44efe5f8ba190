// X's colour forms.
#include "interchange/x_colors.h"

#include <string>

#include "color/hex_digit.h"
#include "interchange/text_input.h"

bool parse_x_color(std::string_view text, int rgb[3]) {
    text = trim(text);
    if (!text.starts_with("rgb:")) return parse_hex_color(text, rgb);
    text.remove_prefix(4);
    for (int k = 0; k < 3; ++k) {
        const auto slash = text.find('/');
        if ((k < 2) != (slash != std::string_view::npos)) return false;
        const std::string_view digits = text.substr(0, slash);
        if (digits.empty() || digits.size() > 4) return false;
        unsigned v = 0;
        for (const char c : digits) {
            const int d = hex_digit_value(c);
            if (d < 0) return false;
            v = 16 * v + static_cast<unsigned>(d);
        }
        const unsigned max = (1u << (4 * digits.size())) - 1;
        rgb[k] = static_cast<int>((v * 255 + max / 2) / max);
        text = k < 2 ? text.substr(slash + 1) : text;
    }
    return true;
}

dac_color x_color_at(std::string_view text, long line, reading_notes& notes) {
    int rgb[3];
    if (!parse_x_color(text, rgb)) fail_at_line(line, "'" + std::string(trim(text)) + "' is not a colour");
    return notes.from_8_bits(rgb[0], rgb[1], rgb[2]);
}
