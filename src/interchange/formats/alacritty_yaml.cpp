// alacritty 0.11: colors: normal: and bright: mappings in YAML.
#include "interchange/alacritty_tables.h"
#include "interchange/format_codec.h"
#include "interchange/ini_walk.h"

TINCTOR_FORMAT_CODEC(alacritty_yaml)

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
