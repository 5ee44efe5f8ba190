// The tables of alacritty's colours, in TOML (0.13 and later) or YAML (0.11).
#include "interchange/alacritty_tables.h"

#include "interchange/text_input.h"

void set_alacritty_color(ansi_palette& out, std::string_view table, std::string_view key,
                         std::string_view value, long line, reading_notes& notes) {
    const int i = base_index(key);
    if (i < 0) return;
    if (table == "normal") out.set(i, hex_color_at(value, line, notes));
    if (table == "bright") out.set(i + 8, hex_color_at(value, line, notes));
}

byte_string write_alacritty(const alacritty_syntax& syntax, const palette& colors,
                            const terminal_extras& extras) {
    const auto table = [&](const char* name) {
        return syntax.table_before + std::string(name) + syntax.table_after;
    };
    const auto& entry = syntax.entry;
    std::string text = syntax.head + table("primary");
    text += entry("foreground", hex_of_register(colors, extras.foreground));
    text += entry("background", hex_of_register(colors, extras.background));
    text += syntax.between_tables + table("cursor");
    text += entry("text", hex_of_register(colors, extras.background));
    text += entry("cursor", hex_of_register(colors, extras.cursor));
    for (int half = 0; half < 2; ++half) {
        text += syntax.between_tables + table(half == 0 ? "normal" : "bright");
        for (int i = 0; i < 8; ++i) text += entry(base_names[i], hex_of(colors, 8 * half + i));
    }
    return bytes_of(text);
}
