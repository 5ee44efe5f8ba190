// WezTerm: ansi and brights arrays of eight colours in the [colors] table.
#include "interchange/entry_writer.h"
#include "interchange/format_codec.h"
#include "interchange/ini_walk.h"

TINCTOR_FORMAT_CODEC(wezterm)

palette read_wezterm(const byte_string& bytes, reading_notes& notes) {
    ansi_palette out;
    std::string section;
    const auto lines = split_lines(text_of(bytes));
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const long number = lines[n].number;
        const std::string_view line = before_unquoted_comment(lines[n].text);
        if (line.empty() || section_of(line, section)) continue;
        std::string_view key, value;
        if (!split_pair(line, '=', key, value)) fail_at_line(number, "not 'key = value'");
        if (section != "colors" || (key != "ansi" && key != "brights")) continue;
        // The array may go on over the lines that follow, up to its ].
        std::string array(value);
        while (array.find(']') == std::string::npos && n + 1 < lines.size())
            array += " " + std::string(before_unquoted_comment(lines[++n].text));
        if (!array.starts_with('[') || array.find(']') == std::string::npos)
            fail_at_line(number, std::string(key) + " is not an array of colours");
        std::string_view items(array);
        items = items.substr(1, items.find(']') - 1);
        int i = 0;
        while (!trim(items).empty()) {
            const auto comma = items.find(',');
            const std::string_view item = trim(items.substr(0, comma));
            if (!item.empty()) {
                if (i == 8) fail_at_line(number, std::string(key) + " holds more than eight colours");
                out.set((key == "ansi" ? 0 : 8) + i++, hex_color_at(item, number, notes));
            }
            items = comma == std::string_view::npos ? std::string_view{} : items.substr(comma + 1);
        }
    }
    return out.finish(ansi_name);
}

byte_string write_wezterm(const palette& colors, const terminal_extras& extras) {
    std::string text = "# TINCTOR palette: a WezTerm colour scheme\n[colors]\n";
    text += toml_entry("foreground", hex_of_register(colors, extras.foreground));
    text += toml_entry("background", hex_of_register(colors, extras.background));
    text += toml_entry("cursor_bg", hex_of_register(colors, extras.cursor));
    text += toml_entry("cursor_fg", hex_of_register(colors, extras.background));
    text += toml_entry("cursor_border", hex_of_register(colors, extras.cursor));
    for (int half = 0; half < 2; ++half) {
        text += half == 0 ? "ansi = [" : "brights = [";
        for (int i = 0; i < 8; ++i) text += (i ? ", \"" : "\"") + hex_of(colors, 8 * half + i) + "\"";
        text += "]\n";
    }
    text += "\n[metadata]\nname = \"TINCTOR\"\n";
    return bytes_of(text);
}

likeness recognise_wezterm(const byte_string& bytes) {
    return has_line_starting(bytes, "[colors]") &&
                   (has_line_starting(bytes, "ansi") || has_line_starting(bytes, "brights"))
               ? likeness::sure
               : likeness::no;
}
