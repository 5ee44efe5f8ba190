// The table of tinctor-palette's subcommands: adding one is one file and one row.
#include "palette_tool/commands.h"

#include <cstring>
#include <string>

#include "palette_tool/legibility_args.h"
#include "palette_tool/palette_operation.h"
#include "palette_tool/tool.h"

namespace {

constexpr const char* format_options = TINCTOR_HELP_FROM_FORMAT TINCTOR_HELP_TO_FORMAT
    "      --foreground=REG     the register a terminal's foreground comes from (7)\n"
    "      --background=REG     the register of the background (0)\n"
    "      --cursor=REG         the register of the cursor (the foreground's)\n";

#define TINCTOR_TERMINAL_OPTIONS                                                            \
    "  -t, --to=TERMINAL        kitty, foot, alacritty, xterm, urxvt, xfce4-terminal,\n"    \
    "                           gnome-terminal, konsole, wezterm or linux-console\n"        \
    "  -n, --name=NAME          gnome-terminal: a profile of that name, not the default;\n" \
    "                           konsole, wezterm: the scheme's name (TINCTOR)\n"            \
    "      --dry-run            print exactly what would change, and change nothing\n"

constexpr const char* install_options_text = TINCTOR_TERMINAL_OPTIONS TINCTOR_HELP_FROM_RECOGNISED;
constexpr const char* uninstall_options_text = TINCTOR_TERMINAL_OPTIONS;

#undef TINCTOR_TERMINAL_OPTIONS

constexpr const char* spread_options =
    "      --space=SPACE        oklab (the default: even steps to the eye) or rgb\n"
    "                           (even steps of the six-bit values)\n"
    "      --allow-repeats      write the ramp even where the six-bit grid repeats a\n"
    "                           colour (else that is an error and nothing is written)\n";

constexpr const char* sort_options =
    "      --by=KEY             lightness (the default: OKLab L ascending) or hue\n"
    "                           (greys first by lightness, then colours by OKLab hue\n"
    "                           angle);"
    " equal keys keep their register order\n";

constexpr const char* from_image_options =
    "      --for=USE            vga (the default: the colours that reproduce the\n"
    "                           picture best) or terminal (ANSI order, each slot's\n"
    "                           meaning kept, legible by construction)\n"
    "      --sort=KEY           vga: lightness (the default), hue, or use (the\n"
    "                           colours most pixels show first)\n"
    "      --dark, --light      terminal: a dark (the default) or light background\n" TINCTOR_HELP_TO_FORMAT;

constexpr const char* preview_options =
    "      --dither=KIND        for pictures without indices: none (the default),\n"
    "                           ordered (an 8 x 8 Bayer matrix) or diffusion\n"
    "                           (Floyd-Steinberg in linear light)\n"
    "      --sample=terminal    instead of a picture, the legibility report's picture\n"
    "                           of PALETTE with its sample terminal text\n"
    "  -f, --from=FORMAT        PALETTE's format (else recognised)\n";

constexpr option_words spread_values[] = {{"SPACE", spread_spaces}};
constexpr option_words sort_values[] = {{"KEY", sort_keys}};
constexpr option_words from_image_values[] = {{"USE", image_uses}, {"KEY", image_sort_keys}};
constexpr option_words preview_values[] = {{"KIND", dither_kinds}};
constexpr option_words legibility_values[] = {{"TYPE", deficiency_words}};

}  // namespace

std::size_t word_index(const char* option, std::span<const char* const> words, std::string_view value) {
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (value == words[i]) return i;
        list += std::string(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    usage_error(std::string("--") + option + " takes " + list + ", not '" + std::string(value) + "'");
}

std::span<const tool_command> tool_commands() {
    static const tool_command table[] = {
        {"convert", "[OPTION]... INPUT [OUTPUT]",
         "read INPUT, write it as OUTPUT (- or none: standard input or output)", format_options, run_convert},
        {"show", "[--from FORMAT] FILE", "print the 16 colours with swatches in 24-bit colour", nullptr,
         run_show},
        {"swap", "[OPTION]... A B INPUT OUTPUT", "exchange the colours of registers A and B (0-15)",
         operation_format_options, run_swap},
        {"copy", "[OPTION]... FROM TO INPUT OUTPUT", "give register TO the colour of register FROM",
         operation_format_options, run_copy},
        {"reverse", "[OPTION]... FIRST LAST INPUT OUTPUT",
         "reverse the order of the colours from FIRST to LAST", operation_format_options, run_reverse},
        {"set", "[OPTION]... REG RR GG BB INPUT OUTPUT",
         "give register REG the six-bit colour RR GG BB (hexadecimal, 0-3f)", operation_format_options,
         run_set},
        {"install", "--to TERMINAL [--name NAME] [--dry-run] FILE",
         "make FILE the colours TERMINAL starts with: a file of our own and one line\n"
         "that includes it in the terminal's configuration (backed up first)",
         install_options_text, run_install},
        {"uninstall", "--to TERMINAL [--name NAME] [--dry-run]",
         "take out what install put in: the configuration is as it was before", uninstall_options_text,
         run_uninstall},
        {"capture", "[--to FORMAT] [OUTPUT]",
         "read the running terminal's 16 colours and write them (- or none: standard output)", nullptr,
         run_capture},
        {"apply", "[--from FORMAT] FILE", "set the running terminal's 16 colours from FILE", nullptr,
         run_apply},
        {"spread", "[OPTION]... FIRST LAST INPUT OUTPUT",
         "make the registers between FIRST and LAST a ramp between their colours", spread_options, run_spread,
         spread_values},
        {"sort", "[OPTION]... FIRST LAST INPUT OUTPUT",
         "sort the colours from FIRST to LAST by OKLab lightness or hue", sort_options, run_sort,
         sort_values},
        {"from-image", "[OPTION]... IMAGE OUTPUT",
         "the 16 colours of a PNG or JPEG picture: for a VGA picture, or for a terminal\n"
         "in the ANSI slots' meanings",
         from_image_options, run_from_image, from_image_values},
        {"preview", "[OPTION]... PALETTE IMAGE OUTPUT | --sample terminal PALETTE OUTPUT",
         "draw IMAGE in PALETTE's 16 colours as the PNG OUTPUT: an indexed picture's\n"
         "indices are registers, other pictures take the nearest colours",
         preview_options, run_preview, preview_values},
        {"check", "[OPTION]... FILE",
         "judge the palette's legibility: contrast, distinct slots, colour-vision\n"
         "deficiencies; exit 1 when a rule fails",
         legibility_check_options, run_check, legibility_values},
        {"fix", "[OPTION]... INPUT OUTPUT", "write the nearest palette on the 6-bit grid that passes check",
         legibility_fix_options, run_fix, legibility_values},
    };
    return table;
}

const tool_command* command_named(const char* name) {
    for (const auto& c : tool_commands())
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}
