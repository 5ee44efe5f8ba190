// WezTerm: ansi and brights arrays of eight colours in the [colors] table.
#include "interchange/document.h"
#include "interchange/entry_writer.h"
#include "interchange/format_codec.h"
#include "interchange/text_input.h"

TINCTOR_FORMAT_CODEC(wezterm)

palette read_wezterm(const byte_string& bytes, reading_notes& notes) {
    const doc_node root = parse_toml(bytes);
    ansi_palette out;
    for (int half = 0; half < 2; ++half) {
        const char* key = half == 0 ? "ansi" : "brights";
        const doc_node* array = root.at({"colors", key});
        if (array == nullptr) continue;
        const std::string what = std::string("colors.") + key;
        if (array->type != doc_node::kind::sequence) fail_at_node(*array, what, "is not an array of colours");
        if (array->items.size() > 8) fail_at_node(*array, what, "holds more than eight colours");
        for (std::size_t i = 0; i < array->items.size(); ++i)
            out.set(8 * half + static_cast<int>(i),
                    document_hex_color(array->items[i], what + "[" + std::to_string(i) + "]", notes));
    }
    return out.finish();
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
