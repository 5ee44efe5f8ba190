// alacritty's colours: the primary and cursor colours, and normal and bright tables
// of the eight named colours each, in TOML (0.13 and later) or YAML (0.11).
#pragma once

#include "interchange/entry_writer.h"
#include "interchange/formats.h"

// Sets the colour key names in alacritty's normal or bright table; other keys and
// other tables hold no colours of the 16.
void set_alacritty_color(ansi_palette& out, std::string_view table, std::string_view key,
                         std::string_view value, long line, reading_notes& notes);

struct alacritty_syntax {
    const char* head;          // the comment, and what opens the colours
    const char* table_before;  // around a table's name
    const char* table_after;
    const char* between_tables;
    entry_syntax entry;
};

byte_string write_alacritty(const alacritty_syntax& syntax, const palette& colors,
                            const terminal_extras& extras);
