// alacritty 0.13 and later: [colors.normal] and [colors.bright] tables in TOML.
#include "interchange/alacritty_tables.h"
#include "interchange/document.h"
#include "interchange/format_codec.h"
#include "interchange/text_input.h"

TINCTOR_FORMAT_CODEC(alacritty_toml)

palette read_alacritty_toml(const byte_string& bytes, reading_notes& notes) {
    return read_alacritty(parse_toml(bytes), notes);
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
