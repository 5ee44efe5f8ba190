// Terminal colour configurations: the 16 ANSI colours in ANSI order (register i is
// ANSI colour color_ansi_of_register[i]), with the foreground, background and
// cursor a terminal needs taken from registers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "color/hex_digit.h"
#include "interchange/format_codecs.h"
#include "interchange/text_input.h"

namespace {

constexpr int ansi_colors = color_text_registers;
constexpr const char* base_names[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};

dac_color ansi_color(const palette& colors, int a) {
    return colors[static_cast<std::size_t>(color_register_of_ansi(a))];
}
std::string hex_of(const palette& colors, int a) { return hex_8_bits(ansi_color(colors, a)); }
dac_color register_color(const palette& colors, int r) { return colors[static_cast<std::size_t>(r)]; }
std::string hex_of_register(const palette& colors, int r) { return hex_8_bits(register_color(colors, r)); }

// The 16 colours as a terminal file gives them, in ANSI order.
struct ansi_palette {
    palette colors;
    bool seen[ansi_colors] = {};
    void set(int a, const dac_color& c) {
        colors[static_cast<std::size_t>(color_register_of_ansi(a))] = c;
        seen[a] = true;
    }
    // Fails naming the first colour the file left out.
    palette finish(const std::string& (*name)(int)) const {
        for (int a = 0; a < ansi_colors; ++a)
            if (!seen[a]) fail_in_file("no " + name(a) + " (ANSI colour " + std::to_string(a) + ")");
        return colors;
    }
};

const std::string& ansi_name(int a) {
    static const auto names = [] {
        std::array<std::string, ansi_colors> n;
        for (int i = 0; i < 8; ++i) {
            n[static_cast<std::size_t>(i)] = base_names[i];
            n[static_cast<std::size_t>(i + 8)] = std::string("bright ") + base_names[i];
        }
        return n;
    }();
    return names[static_cast<std::size_t>(a)];
}

// An ANSI colour number that is the whole of text; -1 if it is not one.
int ansi_number(std::string_view text) {
    int n = -1;
    return parse_decimal(text, n) && n < 256 ? n : -1;
}

// X's colour forms: "#rrggbb" and "rgb:r/g/b" with one to four hexadecimal digits each.
bool parse_x_color(std::string_view text, int rgb[3]) {
    text = trim(text);
    if (!text.starts_with("rgb:")) return parse_hex_color(text, rgb);
    text.remove_prefix(4);
    for (int k = 0; k < 3; ++k) {
        const auto slash = text.find('/');
        if ((k < 2) != (slash != std::string_view::npos)) return false;
        const std::string_view digits = text.substr(0, slash);
        if (digits.empty() || digits.size() > 4) return false;
        unsigned v = 0;
        for (const char c : digits) {
            const int d = hex_digit_value(c);
            if (d < 0) return false;
            v = 16 * v + static_cast<unsigned>(d);
        }
        const unsigned max = (1u << (4 * digits.size())) - 1;
        rgb[k] = static_cast<int>((v * 255 + max / 2) / max);
        text = k < 2 ? text.substr(slash + 1) : text;
    }
    return true;
}

dac_color x_color_at(std::string_view text, long line, reading_notes& notes) {
    int rgb[3];
    if (!parse_x_color(text, rgb)) fail_at_line(line, "'" + std::string(trim(text)) + "' is not a colour");
    return notes.from_8_bits(rgb[0], rgb[1], rgb[2]);
}

// text with a # comment removed, where the # is not inside quotes (TOML and YAML).
std::string_view before_unquoted_comment(std::string_view text) {
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#') {
            return trim(text.substr(0, i));
        }
    }
    return trim(text);
}

// "key = value" or "key: value": the key and the value, trimmed; false if there is no separator.
bool split_pair(std::string_view line, char separator, std::string_view& key, std::string_view& value) {
    const auto at = line.find(separator);
    if (at == std::string_view::npos) return false;
    key = trim(line.substr(0, at));
    value = trim(line.substr(at + 1));
    return true;
}

// The name of a "[section]" line, or false.
bool section_of(std::string_view line, std::string& section) {
    if (!line.starts_with('[') || !line.ends_with(']')) return false;
    section = std::string(trim(line.substr(1, line.size() - 2)));
    return true;
}

// The index of name in the eight base names, or -1.
int base_index(std::string_view name) {
    for (int i = 0; i < 8; ++i)
        if (name == base_names[i]) return i;
    return -1;
}

bool text_has(const byte_string& bytes, std::string_view what) {
    return text_of(bytes).find(what) != std::string_view::npos;
}

bool has_line_starting(const byte_string& bytes, std::string_view start) {
    try {
        for (const auto& line : split_lines(text_of(bytes)))
            if (trim(line.text).starts_with(start)) return true;
    } catch (const bad_input&) {
    }
    return false;
}

// How a format writes a key and its value: the text before the key, between the two and after.
struct entry_syntax {
    const char* before;
    const char* between;
    const char* after;
    std::string operator()(std::string_view key, const std::string& value) const {
        return before + std::string(key) + between + value + after;
    }
};

constexpr entry_syntax toml_entry = {"", " = \"", "\"\n"};

// The foreground, background and cursor (under the key cursor), then the 16 colours
// under the names name_of gives.
template <class namer>
std::string extras_and_colors(const entry_syntax& entry, const char* cursor, namer name_of,
                              const palette& colors, const terminal_extras& extras) {
    std::string text = entry("foreground", hex_of_register(colors, extras.foreground)) +
                       entry("background", hex_of_register(colors, extras.background)) +
                       entry(cursor, hex_of_register(colors, extras.cursor));
    for (int a = 0; a < ansi_colors; ++a) text += entry(name_of(a), hex_of(colors, a));
    return text;
}

std::string color_n(int a) { return "color" + std::to_string(a); }

// The "key = value" lines of an INI-like file, each with the [section] it stands in.
struct ini_entry {
    std::string_view section, key, value;
    std::string_view text;  // the whole line, without its comment
    long line;
};

// Calls each(entry) for every pair; uncommented gives a line without its comment, and
// a line that is neither a section nor a pair fails with expected.
template <class entry_reader>
void for_each_entry(const byte_string& bytes, std::string_view (*uncommented)(std::string_view),
                    const char* expected, entry_reader each) {
    std::string section;
    for (const auto& [number, raw] : split_lines(text_of(bytes))) {
        const std::string_view line = uncommented(raw);
        if (line.empty() || section_of(line, section)) continue;
        std::string_view key, value;
        if (!split_pair(line, '=', key, value)) fail_at_line(number, expected);
        each(ini_entry{section, key, value, line, number});
    }
}

}  // namespace

// Xresources: "*.colorN: #rrggbb" and the foreground, background and cursor colour.

palette read_xresources(const byte_string& bytes, reading_notes& notes) {
    ansi_palette out;
    std::map<std::string, std::string, std::less<>> defines;
    for (const auto& [number, raw] : split_lines(text_of(bytes))) {
        const std::string_view line = trim(raw);
        if (line.empty() || line.starts_with('!')) continue;
        if (line.starts_with('#')) {  // the C preprocessor: only #define matters for colours
            std::string_view rest = trim(line.substr(1));
            if (rest.starts_with("define")) {
                rest = trim(rest.substr(6));
                const auto space = rest.find_first_of(" \t");
                if (space != std::string_view::npos)
                    defines[std::string(rest.substr(0, space))] = std::string(trim(rest.substr(space)));
            }
            continue;
        }
        std::string_view key, value;
        if (!split_pair(line, ':', key, value)) fail_at_line(number, "not 'resource: value'");
        const auto at = key.rfind("color");
        if (at == std::string_view::npos || at == 0 || (key[at - 1] != '*' && key[at - 1] != '.')) continue;
        const int a = ansi_number(key.substr(at + 5));
        if (a < 0 || a >= ansi_colors) continue;
        const auto define = defines.find(value);
        out.set(
            a, x_color_at(define == defines.end() ? value : std::string_view(define->second), number, notes));
    }
    return out.finish(ansi_name);
}

byte_string write_xresources(const palette& colors, const terminal_extras& extras) {
    return bytes_of("! TINCTOR palette: merge with xrdb -merge\n" +
                    extras_and_colors({"*.", ": ", "\n"}, "cursorColor", color_n, colors, extras));
}

likeness recognise_xresources(const byte_string& bytes) {
    return text_has(bytes, "*color0:") || text_has(bytes, ".color0:") || text_has(bytes, "*.color0:")
               ? likeness::sure
               : likeness::no;
}

// kitty: "colorN #rrggbb" lines.

palette read_kitty(const byte_string& bytes, reading_notes& notes) {
    ansi_palette out;
    for (const auto& [number, raw] : split_lines(text_of(bytes))) {
        const std::string_view line = trim(raw);
        if (line.empty() || line.starts_with('#')) continue;
        const auto space = line.find_first_of(" \t");
        if (space == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, space);
        if (!key.starts_with("color")) continue;
        const int a = ansi_number(key.substr(5));
        if (a < 0) fail_at_line(number, "'" + std::string(key) + "' is not color0 to color255");
        if (a < ansi_colors) out.set(a, x_color_at(line.substr(space), number, notes));
    }
    return out.finish(ansi_name);
}

byte_string write_kitty(const palette& colors, const terminal_extras& extras) {
    return bytes_of("# TINCTOR palette: include it from kitty.conf\n" +
                    extras_and_colors({"", " ", "\n"}, "cursor", color_n, colors, extras));
}

likeness recognise_kitty(const byte_string& bytes) {
    return has_line_starting(bytes, "color0 ") || has_line_starting(bytes, "color0\t") ? likeness::sure
                                                                                       : likeness::no;
}

// alacritty: the primary and cursor colours, and normal and bright tables of the
// eight named colours each, in TOML (0.13 and later) or YAML (0.11).

namespace {

// Sets the colour key names in alacritty's normal or bright table; other keys and
// other tables hold no colours of the 16.
void set_alacritty_color(ansi_palette& out, std::string_view table, std::string_view key,
                         std::string_view value, long line, reading_notes& notes) {
    const int i = base_index(key);
    if (i < 0) return;
    if (table == "normal") out.set(i, hex_color_at(value, line, notes));
    if (table == "bright") out.set(i + 8, hex_color_at(value, line, notes));
}

struct alacritty_syntax {
    const char* head;          // the comment, and what opens the colours
    const char* table_before;  // around a table's name
    const char* table_after;
    const char* between_tables;
    entry_syntax entry;
};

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

}  // namespace

// TOML: [colors.normal] and [colors.bright] tables.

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

// YAML: colors: normal: and bright: mappings, by indentation.

palette read_alacritty_yaml(const byte_string& bytes, reading_notes& notes) {
    ansi_palette out;
    std::vector<std::pair<std::size_t, std::string>> path;  // indentation and key of each open mapping
    for (const auto& [number, raw] : split_lines(text_of(bytes))) {
        const std::string_view line = before_unquoted_comment(raw);
        if (line.empty() || line == "---") continue;
        if (raw.find('\t') != std::string_view::npos && raw.find_first_not_of(" \t") > raw.find('\t'))
            fail_at_line(number, "a tab in the indentation");
        const std::size_t indent = raw.find_first_not_of(' ');
        std::string_view key, value;
        if (!split_pair(line, ':', key, value)) continue;  // a list item or a continued value
        while (!path.empty() && path.back().first >= indent) path.pop_back();
        if (value.empty()) {
            path.emplace_back(indent, std::string(key));
            continue;
        }
        if (path.size() == 2 && path[0].second == "colors")
            set_alacritty_color(out, path[1].second, key, value, number, notes);
    }
    return out.finish(ansi_name);
}

byte_string write_alacritty_yaml(const palette& colors, const terminal_extras& extras) {
    return write_alacritty({"# TINCTOR palette: import it from alacritty.yml\ncolors:\n",
                            "  ",
                            ":\n",
                            "",
                            {"    ", ": '", "'\n"}},
                           colors, extras);
}

likeness recognise_alacritty_yaml(const byte_string& bytes) {
    return has_line_starting(bytes, "colors:") && has_line_starting(bytes, "normal:") ? likeness::sure
                                                                                      : likeness::no;
}

// foot: regularN and brightN (rrggbb) in the [colors] section of foot.ini.

palette read_foot(const byte_string& bytes, reading_notes& notes) {
    ansi_palette out;
    const auto uncommented = [](std::string_view raw) { return before_comment(raw, '#'); };
    for_each_entry(bytes, uncommented, "not 'key=value'", [&](const ini_entry& e) {
        if (e.section != "colors") return;
        std::string_view key = e.key;
        int base = -1;
        if (key.starts_with("regular"))
            base = 0, key.remove_prefix(7);
        else if (key.starts_with("bright"))
            base = 8, key.remove_prefix(6);
        const int i = base < 0 ? -1 : ansi_number(key);
        if (i < 0 || i > 7) return;
        out.set(base + i, hex_color_at(e.value, e.line, notes));
    });
    return out.finish(ansi_name);
}

byte_string write_foot(const palette& colors, const terminal_extras& extras) {
    std::string text = "# TINCTOR palette: include it from foot.ini\n[cursor]\n";
    text += "color=" + hex_of_register(colors, extras.background).substr(1) + " " +
            hex_of_register(colors, extras.cursor).substr(1) + "\n\n[colors]\n";
    const entry_syntax entry = {"", "=", "\n"};  // colours without the #
    text += entry("foreground", hex_of_register(colors, extras.foreground).substr(1));
    text += entry("background", hex_of_register(colors, extras.background).substr(1));
    for (int a = 0; a < ansi_colors; ++a)
        text += entry((a < 8 ? "regular" : "bright") + std::to_string(a % 8), hex_of(colors, a).substr(1));
    return bytes_of(text);
}

likeness recognise_foot(const byte_string& bytes) {
    return has_line_starting(bytes, "regular0") && text_has(bytes, "[colors") ? likeness::sure : likeness::no;
}

// WezTerm: ansi and brights arrays of eight colours in the [colors] table.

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

// Windows Terminal: a JSON colour scheme with named colours ("purple" for magenta).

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

// iTerm2: a property list of "Ansi N Color" dictionaries of real components 0 to 1.

palette read_iterm(const byte_string& bytes, reading_notes& notes) {
    const std::string_view text = text_of(bytes);
    ansi_palette out;
    long line = 1;
    std::size_t i = 0;
    // Steps to the next element: its tag name and the text before the next tag.
    std::string tag, content;
    const auto next = [&]() -> bool {
        const auto open = text.find('<', i);
        if (open == std::string_view::npos) return false;
        for (std::size_t k = i; k < open; ++k) line += text[k] == '\n';
        const auto close = text.find('>', open);
        if (close == std::string_view::npos) fail_at_line(line, "a tag that does not end");
        for (std::size_t k = open; k < close; ++k) line += text[k] == '\n';
        tag = std::string(text.substr(open + 1, close - open - 1));
        const auto after = text.find('<', close);
        content = std::string(
            text.substr(close + 1, (after == std::string_view::npos ? text.size() : after) - close - 1));
        i = close + 1;
        return true;
    };
    int color = -1;      // the ANSI colour whose dictionary is open
    int component = -1;  // the component whose value comes next
    double value[3] = {};
    bool have[3] = {};
    int depth = 0;
    while (next()) {
        if (tag == "dict")
            ++depth;
        else if (tag == "/dict") {
            if (depth == 2 && color >= 0) {
                if (!(have[0] && have[1] && have[2]))
                    fail_at_line(line, "Ansi " + std::to_string(color) + " Color lacks a component");
                int levels[3];
                for (int k = 0; k < 3; ++k) levels[k] = static_cast<int>(std::lround(value[k] * 255));
                out.set(color, notes.from_8_bits(levels[0], levels[1], levels[2]));
                color = -1;
            }
            --depth;
        } else if (tag == "key") {
            const std::string_view key = trim(content);
            component = -1;
            if (depth == 1) {
                color = -1;
                if (key.starts_with("Ansi ") && key.ends_with(" Color")) {
                    const int a = ansi_number(key.substr(5, key.size() - 11));
                    if (a >= 0 && a < ansi_colors) {
                        color = a;
                        have[0] = have[1] = have[2] = false;
                    }
                }
            } else if (depth == 2 && color >= 0) {
                component = key == "Red Component"     ? 0
                            : key == "Green Component" ? 1
                            : key == "Blue Component"  ? 2
                                                       : -1;
            }
        } else if ((tag == "real" || tag == "integer") && component >= 0) {
            char* end = nullptr;
            const std::string number(trim(content));
            const double v = std::strtod(number.c_str(), &end);
            if (number.empty() || *end != '\0' || !(v >= 0.0 && v <= 1.0))
                fail_at_line(line, "'" + number + "' is not a component from 0 to 1");
            value[component] = v;
            have[component] = true;
            component = -1;
        }
    }
    return out.finish(ansi_name);
}

namespace {

std::string iterm_entry(const std::string& key, const dac_color& c) {
    std::string text =
        "\t<key>" + key + "</key>\n\t<dict>\n\t\t<key>Alpha Component</key>\n\t\t<real>1</real>\n";
    const char* names[3] = {"Blue", "Green", "Red"};  // the keys in the order iTerm2 sorts them
    const int order[3] = {2, 1, 0};
    for (int n = 0; n < 3; ++n) {
        char real[32];
        std::snprintf(real, sizeof real, "%.8f", level_8_bits(c, order[n]) / 255.0);
        text += std::string("\t\t<key>") + names[n] + " Component</key>\n\t\t<real>" + real + "</real>\n";
        if (n == 0) text += "\t\t<key>Color Space</key>\n\t\t<string>sRGB</string>\n";
    }
    return text + "\t</dict>\n";
}

}  // namespace

byte_string write_iterm(const palette& colors, const terminal_extras& extras) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (int a = 0; a < ansi_colors; ++a)
        text += iterm_entry("Ansi " + std::to_string(a) + " Color", ansi_color(colors, a));
    text += iterm_entry("Background Color", register_color(colors, extras.background));
    text += iterm_entry("Cursor Color", register_color(colors, extras.cursor));
    text += iterm_entry("Cursor Text Color", register_color(colors, extras.background));
    text += iterm_entry("Foreground Color", register_color(colors, extras.foreground));
    text += "</dict>\n</plist>\n";
    return bytes_of(text);
}

likeness recognise_iterm(const byte_string& bytes) {
    return text_has(bytes, "<plist") && text_has(bytes, "Ansi 0 Color") ? likeness::sure : likeness::no;
}

// Konsole: [ColorN] and [ColorNIntense] sections with Color=red,green,blue.

palette read_konsole(const byte_string& bytes, reading_notes& notes) {
    ansi_palette out;
    const auto uncommented = [](std::string_view raw) {
        const std::string_view line = trim(raw);
        return line.starts_with('#') || line.starts_with(';') ? std::string_view{} : line;
    };
    for_each_entry(bytes, uncommented, "not 'key=value'", [&](const ini_entry& e) {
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

// The Linux console's setvtrgb file: a line of 16 reds, one of greens, one of blues;
// or 16 lines of #rrggbb.

palette read_setvtrgb(const byte_string& bytes, reading_notes& notes) {
    std::vector<text_line> lines;
    for (const auto& line : split_lines(text_of(bytes)))
        if (!trim(line.text).empty()) lines.push_back(line);
    ansi_palette out;
    if (lines.size() == ansi_colors) {
        for (int a = 0; a < ansi_colors; ++a)
            out.set(a, hex_color_at(lines[static_cast<std::size_t>(a)].text,
                                    lines[static_cast<std::size_t>(a)].number, notes));
        return out.finish(ansi_name);
    }
    if (lines.size() != 3) fail_in_file("not three lines of 16 levels, nor 16 lines of #rrggbb");
    int levels[3][ansi_colors];
    for (int k = 0; k < 3; ++k) {
        const text_line& line = lines[static_cast<std::size_t>(k)];
        if (!parse_decimal_list(line.text, ansi_colors, levels[k]) ||
            std::any_of(levels[k], levels[k] + ansi_colors, [](int v) { return v > 255; }))
            fail_at_line(line.number, "not 16 levels from 0 to 255 separated by commas");
    }
    for (int a = 0; a < ansi_colors; ++a)
        out.set(a, notes.from_8_bits(levels[0][a], levels[1][a], levels[2][a]));
    return out.finish(ansi_name);
}

byte_string write_setvtrgb(const palette& colors, const terminal_extras&) {
    std::string text;
    for (int k = 0; k < 3; ++k) {
        for (int a = 0; a < ansi_colors; ++a)
            text += (a ? "," : "") + std::to_string(level_8_bits(ansi_color(colors, a), k));
        text += "\n";
    }
    return bytes_of(text);
}

likeness recognise_setvtrgb(const byte_string& bytes) {
    try {
        reading_notes ignored;
        read_setvtrgb(bytes, ignored);
        return split_lines(text_of(bytes)).size() <= 4 ? likeness::sure : likeness::weak;
    } catch (const bad_input&) {
        return likeness::no;
    }
}

// OSC 4 sequences, ESC ] 4 ; n ; rgb:rr/gg/bb ESC \, with OSC 10, 11 and 12 for the
// foreground, background and cursor: a file to cat from a shell's start-up file.

palette read_osc(const byte_string& bytes, reading_notes& notes) {
    const std::string_view text = text_of(bytes);
    ansi_palette out;
    std::size_t i = 0;
    while ((i = text.find("\033]", i)) != std::string_view::npos) {
        const std::size_t start = i;
        i += 2;
        const auto end = text.find_first_of("\007\033", i);
        if (end == std::string_view::npos ||
            (text[end] == '\033' && (end + 1 >= text.size() || text[end + 1] != '\\')))
            fail_at_byte(static_cast<long>(start), "an OSC sequence that does not end with BEL or ESC \\");
        std::string_view body = text.substr(i, end - i);
        i = end + (text[end] == '\033' ? 2 : 1);
        if (!body.starts_with("4;")) continue;
        body.remove_prefix(2);
        // Pairs of a colour number and a colour.
        while (!body.empty()) {
            const auto semicolon = body.find(';');
            if (semicolon == std::string_view::npos)
                fail_at_byte(static_cast<long>(start), "OSC 4 without a colour");
            const int a = ansi_number(body.substr(0, semicolon));
            body.remove_prefix(semicolon + 1);
            const auto next = body.find(';');
            const std::string_view color_text = body.substr(0, next);
            body = next == std::string_view::npos ? std::string_view{} : body.substr(next + 1);
            int rgb[3];
            if (a < 0 || !parse_x_color(color_text, rgb))
                fail_at_byte(static_cast<long>(start),
                             "OSC 4 with '" + std::string(color_text) + "', not a colour number and colour");
            if (a < ansi_colors) out.set(a, notes.from_8_bits(rgb[0], rgb[1], rgb[2]));
        }
    }
    return out.finish(ansi_name);
}

byte_string write_osc(const palette& colors, const terminal_extras& extras) {
    const auto color_text = [](const dac_color& c) { return printf_8_bits("rgb:%02x/%02x/%02x", c); };
    std::string text;
    for (int a = 0; a < ansi_colors; ++a)
        text += "\033]4;" + std::to_string(a) + ";" + color_text(ansi_color(colors, a)) + "\033\\";
    text += "\033]10;" + color_text(register_color(colors, extras.foreground)) + "\033\\";
    text += "\033]11;" + color_text(register_color(colors, extras.background)) + "\033\\";
    text += "\033]12;" + color_text(register_color(colors, extras.cursor)) + "\033\\";
    return bytes_of(text);
}

likeness recognise_osc(const byte_string& bytes) {
    return text_of(bytes).starts_with("\033]4;") ? likeness::sure : likeness::no;
}
