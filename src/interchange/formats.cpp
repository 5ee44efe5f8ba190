// The format table and the choice of a format from a name, a path or the content.
#include "interchange/formats.h"

#include <cctype>

#include "interchange/format_codecs.h"

namespace {

#define TINCTOR_ROW(name, id, extensions) \
    { name, extensions, read_##id, write_##id, recognise_##id }

constexpr palette_format table[] = {
    TINCTOR_ROW("pal", pal, ".pal"),
    TINCTOR_ROW("msc", msc, ".h"),
    TINCTOR_ROW("turboc", turboc, ".h"),
    TINCTOR_ROW("gpl", gpl, ".gpl"),
    TINCTOR_ROW("jasc", jasc, ".pal"),
    TINCTOR_ROW("hex", hex, ".hex"),
    TINCTOR_ROW("paintnet", paintnet, ".txt"),
    TINCTOR_ROW("act", act, ".act"),
    TINCTOR_ROW("riff", riff, ".pal"),
    TINCTOR_ROW("dac", dac, ".dac"),
    TINCTOR_ROW("png", png_strip, ".png"),
    TINCTOR_ROW("xresources", xresources, ".Xresources .xresources"),
    TINCTOR_ROW("kitty", kitty, ".conf"),
    TINCTOR_ROW("alacritty-toml", alacritty_toml, ".toml"),
    TINCTOR_ROW("alacritty-yaml", alacritty_yaml, ".yml .yaml"),
    TINCTOR_ROW("foot", foot, ".ini"),
    TINCTOR_ROW("wezterm", wezterm, ".toml"),
    TINCTOR_ROW("windows-terminal", windows_terminal, ".json"),
    TINCTOR_ROW("iterm", iterm, ".itermcolors"),
    TINCTOR_ROW("konsole", konsole, ".colorscheme"),
    TINCTOR_ROW("setvtrgb", setvtrgb, ".vtrgb"),
    TINCTOR_ROW("osc", osc, ".osc"),
};

#undef TINCTOR_ROW

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    text = text.substr(text.size() - end.size());
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    return true;
}

}  // namespace

std::span<const palette_format> palette_formats() { return table; }

const palette_format* format_named(std::string_view name) {
    for (const auto& f : table)
        if (name == f.name) return &f;
    return nullptr;
}

const palette_format* format_of_path(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const auto& f : table) {
        std::string_view list = f.extensions;
        while (!list.empty()) {
            const auto space = list.find(' ');
            const std::string_view extension = list.substr(0, space);
            // A name that is only the extension, like .Xresources, counts too.
            if (ends_with_ignoring_case(base, extension)) return &f;
            list = space == std::string_view::npos ? std::string_view{} : list.substr(space + 1);
        }
    }
    return nullptr;
}

recognition recognise_format(const byte_string& bytes) {
    recognition best;
    likeness best_likeness = likeness::no;
    bool tie = false;
    for (const auto& f : table) {
        const likeness l = f.recognise(bytes);
        if (l > best_likeness) {
            best = {&f, false};
            best_likeness = l;
            tie = false;
        } else if (l == best_likeness && l != likeness::no) {
            tie = true;
        }
    }
    best.sure = best_likeness == likeness::sure && !tie;
    return best;
}
