// iTerm2: a property list of "Ansi N Color" dictionaries of real components 0 to 1.
#include <cmath>
#include <cstdio>

#include "interchange/ansi_colors.h"
#include "interchange/format_codec.h"
#include "interchange/text_input.h"

TINCTOR_FORMAT_CODEC(iterm)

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
