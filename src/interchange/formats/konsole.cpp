// Konsole: [ColorN] and [ColorNIntense] sections with Color=red,green,blue.
#include "interchange/ansi_colors.h"
#include "interchange/format_codec.h"
#include "interchange/ini_walk.h"

TINCTOR_FORMAT_CODEC(konsole)

palette read_konsole(const byte_string& bytes, reading_notes& notes) {
    ansi_palette out;
    for_each_entry(bytes, key_file_line, "not 'key=value'", [&](const ini_entry& e) {
        std::string_view value = e.value;
        const long number = e.line;
        if (e.key != "Color" || !e.section.starts_with("Color") || e.section.size() < 6) return;
        std::string_view rest = e.section.substr(5);
        int base = 0;
        if (rest.ends_with("Intense")) base = 8, rest.remove_suffix(7);
        const int i = ansi_number(rest);
        if (i < 0 || i > 7) return;
        if (value.find(',') == std::string_view::npos) {
            out.set(base + i, hex_color_at(value, number, notes));
            return;
        }
        int c[3];
        for (int k = 0; k < 3; ++k) {
            const auto comma = value.find(',');
            if ((k < 2 && comma == std::string_view::npos) || !parse_decimal(value.substr(0, comma), c[k]) ||
                c[k] > 255)
                fail_at_line(number,
                             "'" + std::string(e.text) + "' is not Color=red,green,blue from 0 to 255");
            value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
        }
        out.set(base + i, notes.from_8_bits(c[0], c[1], c[2]));
    });
    return out.finish(ansi_name);
}

byte_string write_konsole(const palette& colors, const terminal_extras& extras) {
    const auto entry = [](const std::string& name, const dac_color& c) {
        return "[" + name + "]\n" + printf_8_bits("Color=%d,%d,%d\n\n", c);
    };
    std::string text = entry("Background", register_color(colors, extras.background)) +
                       entry("BackgroundIntense", register_color(colors, extras.background));
    for (int i = 0; i < 8; ++i)
        text += entry("Color" + std::to_string(i), ansi_color(colors, i)) +
                entry("Color" + std::to_string(i) + "Intense", ansi_color(colors, i + 8));
    text += entry("Foreground", register_color(colors, extras.foreground)) +
            entry("ForegroundIntense", register_color(colors, extras.foreground));
    text += "[General]\nDescription=TINCTOR\nOpacity=1\n";
    return bytes_of(text);
}

likeness recognise_konsole(const byte_string& bytes) {
    return text_has(bytes, "[Color0]") ? likeness::sure : likeness::no;
}
