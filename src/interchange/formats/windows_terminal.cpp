// Windows Terminal: a JSON colour scheme with named colours ("purple" for magenta).
#include <array>

#include "interchange/entry_writer.h"
#include "interchange/format_codec.h"
#include "interchange/text_input.h"

TINCTOR_FORMAT_CODEC(windows_terminal)

namespace {

constexpr const char* windows_names[ansi_colors] = {
    "black",      "red",          "green",       "yellow",     "blue",        "purple",
    "cyan",       "white",        "brightBlack", "brightRed",  "brightGreen", "brightYellow",
    "brightBlue", "brightPurple", "brightCyan",  "brightWhite"};

const std::string& windows_name(int a) {
    static const auto names = [] {
        std::array<std::string, ansi_colors> n;
        for (int i = 0; i < ansi_colors; ++i) n[static_cast<std::size_t>(i)] = windows_names[i];
        return n;
    }();
    return names[static_cast<std::size_t>(a)];
}

}  // namespace

palette read_windows_terminal(const byte_string& bytes, reading_notes& notes) {
    // The strings of the JSON text, each with its line; a name followed by a colon
    // and a string sets the colour of that name the first time it appears, so the
    // first scheme of a whole settings file is the one taken.
    const std::string_view text = text_of(bytes);
    ansi_palette out;
    long line = 1;
    std::size_t i = 0;
    const auto skip_space = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            if (text[i++] == '\n') ++line;
    };
    const auto read_string = [&] {
        std::string s;
        const long start = line;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\n') fail_at_line(line, "a string runs past the end of the line");
            if (text[i] == '\\' && i + 1 < text.size()) ++i;
            s += text[i];
        }
        if (i >= text.size()) fail_at_line(start, "a string that does not end");
        ++i;
        return s;
    };
    skip_space();
    if (i >= text.size() || (text[i] != '{' && text[i] != '[')) fail_at_line(line, "not a JSON object");
    while (i < text.size()) {
        skip_space();
        if (i >= text.size()) break;
        if (text[i] != '"') {
            ++i;
            continue;
        }
        const std::string name = read_string();
        skip_space();
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        skip_space();
        if (i >= text.size() || text[i] != '"') continue;
        const long value_line = line;
        const std::string value = read_string();
        for (int a = 0; a < ansi_colors; ++a)
            if (name == windows_names[a] && !out.seen[a]) out.set(a, hex_color_at(value, value_line, notes));
    }
    return out.finish(windows_name);
}

byte_string write_windows_terminal(const palette& colors, const terminal_extras& extras) {
    std::string text =
        "{\n    \"name\": \"TINCTOR\",\n" + extras_and_colors(
                                                {"    \"", "\": \"", "\",\n"}, "cursorColor",
                                                [](int a) { return windows_names[a]; }, colors, extras);
    text.replace(text.size() - 2, 2, "\n}\n");  // JSON allows no comma after the last member
    return bytes_of(text);
}

likeness recognise_windows_terminal(const byte_string& bytes) {
    const std::string_view t = trim(text_of(bytes));
    return (t.starts_with('{') || t.starts_with('[')) && text_has(bytes, "\"brightBlack\"") ? likeness::sure
                                                                                            : likeness::no;
}
