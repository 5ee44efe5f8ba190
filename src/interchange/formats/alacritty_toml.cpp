// alacritty 0.13 and later: [colors.normal] and [colors.bright] tables in TOML.
#include "interchange/alacritty_tables.h"
#include "interchange/format_codec.h"
#include "interchange/ini_walk.h"

TINCTOR_FORMAT_CODEC(alacritty_toml)

palette read_alacritty_toml(const byte_string& bytes, reading_notes& notes) {
    ansi_palette out;
    for_each_entry(bytes, before_unquoted_comment, "not 'key = value'", [&](const ini_entry& e) {
        if (e.section.starts_with("colors."))
            set_alacritty_color(out, e.section.substr(7), e.key, e.value, e.line, notes);
    });
    return out.finish(ansi_name);
}

byte_string write_alacritty_toml(const palette& colors, const terminal_extras& extras) {
    return write_alacritty(
        {"# TINCTOR palette: import it from alacritty.toml\n", "[colors.", "]\n", "\n", toml_entry}, colors,
        extras);
}

likeness recognise_alacritty_toml(const byte_string& bytes) {
    return has_line_starting(bytes, "[colors.normal]") || has_line_starting(bytes, "[colors.primary]")
               ? likeness::sure
               : likeness::no;
}
