// The formats added after the first 22, read as their programs write them: each
// case the input and the colours read, and the errors with their place.
#include <gtest/gtest.h>

#include <string>

#include "interchange/conversion.h"
#include "interchange/formats.h"

namespace {

byte_string bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// What reading text as format gives: the error message, or "" if it read.
std::string error_of(const char* format, const std::string& text) {
    try {
        reading_notes notes;
        format_named(format)->read(bytes_of(text), notes);
        return "";
    } catch (const bad_input& e) {
        return describe_error("f", e);
    }
}

// count items (16 unless given), the one at index `at` replaced by special.
std::string items(const std::string& before, const std::string& item, const std::string& between,
                  const std::string& after, int at = -1, const std::string& special = "", int count = 16) {
    std::string text = before;
    for (int a = 0; a < count; ++a) text += (a ? between : "") + (a == at ? special : item);
    return text + after;
}

struct read_case {
    const char* format;
    std::string text;
    int reg;          // a register to look at
    dac_color color;  // what it must hold
};

void expect_reads(const read_case& c) {
    reading_notes notes;
    const palette p = format_named(c.format)->read(bytes_of(c.text), notes);
    EXPECT_EQ(p[static_cast<std::size_t>(c.reg)], c.color) << c.format << ": " << c.text;
}

}  // namespace

// ANSI colour 1 (red) is register 4; ANSI 4 (blue) is register 1.
TEST(NewFormats, GnomeTerminalReadsWhatGsettingsAndDconfPrint) {
    const read_case cases[] = {
        // gsettings get: rgb() as GNOME Terminal stores its own palettes.
        {"gnome-terminal", items("['", "rgb(0,0,0)", "', '", "']", 1, "rgb(192, 28, 40)"), 4, {47, 7, 10}},
        // A dump of a profile among others; CSS's #rgb widens each digit: #0f0 is 00ff00.
        {"gnome-terminal",
         "[:b1dcc9dd-5262-4d8d-a863-c897e6d979b9]\nvisible-name='Mine'\n" +
             items("palette=[", "'#000'", ", ", "]\n", 4, "'#0f0'") + "use-theme-colors=false\n",
         1,
         {0, 63, 0}},
        // dconf's typed form, percentages and rgba with its alpha dropped.
        {"gnome-terminal",
         items("@as ['", "#000000", "', '", "']", 9, "rgba(100%, 0%, 50%, 0.5)"),
         12,
         {63, 0, 32}},
    };
    for (const auto& c : cases) expect_reads(c);

    const std::pair<const char*, std::string> errors[] = {
        {"f:2: the palette holds 15 colours, not 16",
         "[/]\n" + items("palette=[", "'#000'", ", ", "]", -1, "", 15)},
        {"f:1: 'nope' (red) is not a colour #rrggbb or rgb(r,g,b)",
         items("['", "#000", "', '", "']", 1, "nope")},
        {"f:1: the palette is not an array of strings ['…', …]", "palette=['#000', '#111'"},
        {"f: holds no palette", "[/]\nforeground-color='#ffffff'\n"},
    };
    for (const auto& [message, text] : errors) EXPECT_EQ(error_of("gnome-terminal", text), message) << text;
}
