// A Pascal typed constant of the 16 colours, red, green and blue from 0 to 63 in
// register order, as Free Pascal and Turbo Pascal compile it:
// "const Palette: array[0..15, 0..2] of Byte = ((0, 0, 0), …);".
#include "interchange/format_codec.h"
#include "interchange/source_table.h"
#include "interchange/text_input.h"

TINCTOR_FORMAT_CODEC(pascal)

namespace {
// Pascal's comments are { … }, (* … *) (blanked first) and, in Free Pascal, // to the end.
constexpr source_syntax pascal_syntax = {"//", "{", "}", false, true, false};

// The text with (* … *) comments blanked, lines kept, so that one pass reads the rest.
std::string without_paren_comments(std::string_view text) {
    std::string out(text);
    for (std::size_t at = out.find("(*"); at != std::string::npos; at = out.find("(*", at)) {
        const auto end = out.find("*)", at + 2);
        const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
        for (std::size_t i = at; i < stop; ++i)
            if (out[i] != '\n') out[i] = ' ';
    }
    return out;
}
}  // namespace

palette read_pascal(const byte_string& bytes, reading_notes& notes) {
    split_lines(text_of(bytes));  // fails on a NUL byte
    const std::string text = initializer_only(without_paren_comments(text_of(bytes)), '(');
    return source_palette(source_numbers(text, pascal_syntax), 0, notes);
}

byte_string write_pascal(const palette& colors, const terminal_extras&) {
    std::string text =
        "{ TINCTOR palette: 16 colours of red, green and blue from 0 to 63, in register order }\n"
        "const\n  Palette: array[0..15, 0..2] of Byte = (\n";
    for (std::size_t i = 0; i < colors.size(); ++i)
        text += "    (" + std::to_string(colors[i].red) + ", " + std::to_string(colors[i].green) + ", " +
                std::to_string(colors[i].blue) + (i + 1 < colors.size() ? "),\n" : ")\n");
    return bytes_of(text + "  );\n");
}

likeness recognise_pascal(const byte_string& bytes) {
    return text_has(bytes, "array[0..15, 0..2] of Byte") || text_has(bytes, "array [0..15, 0..2] of byte")
               ? likeness::sure
               : likeness::no;
}
