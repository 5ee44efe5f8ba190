// The subcommands of tinctor-palette: one table, one small file each.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "color/color_vision.h"

// The words an option's argument takes (ARGUMENT as the help text names it): what the
// command's parser accepts, what its error lists and what shell completion offers.
struct option_words {
    const char* argument;
    std::span<const char* const> words;
};
// The index of value among words; else a usage error: "--OPTION takes a, b or c, not 'x'".
std::size_t word_index(const char* option, std::span<const char* const> words, std::string_view value);

inline constexpr const char* spread_spaces[] = {"oklab", "rgb"};
inline constexpr const char* sort_keys[] = {"lightness", "hue"};  // color_order's order
inline constexpr const char* image_uses[] = {"vga", "terminal"};
inline constexpr const char* image_sort_keys[] = {"lightness", "hue", "use"};  // sort_by's order
inline constexpr const char* dither_kinds[] = {"ordered", "diffusion", "none"};
// Each deficiency's name, then all of them.
inline constexpr auto deficiency_words = [] {
    std::array<const char*, color_deficiencies + 1> words{};
    for (int i = 0; i < color_deficiencies; ++i)
        words[static_cast<std::size_t>(i)] = color_deficiency_names[i];
    words.back() = "all";
    return words;
}();

// The help lines of the format options that several commands take.
#define TINCTOR_HELP_FROM_FORMAT                                                        \
    "  -f, --from=FORMAT        the input's format (else recognised from the content\n" \
    "                           or the name)\n"
#define TINCTOR_HELP_FROM_RECOGNISED "  -f, --from=FORMAT        the input's format (else recognised)\n"
#define TINCTOR_HELP_TO_FORMAT \
    "  -t, --to=FORMAT          the output's format (else from OUTPUT's extension)\n"

struct tool_command {
    const char* name;
    const char* synopsis;  // the operands and options after the name, for the usage lines
    const char* summary;   // one line for --help
    const char* options;   // the command's own options for --help, or nullptr
    // argv[0] is "tinctor-palette" (getopt's messages name the program) and argv[1]
    // the first argument after the command's name; options may stand anywhere.
    int (*run)(int argc, char** argv);
    std::span<const option_words> values = {};  // the options that take one of some words
};

// Every subcommand, in the order --help lists them.
std::span<const tool_command> tool_commands();
const tool_command* command_named(const char* name);

int run_convert(int argc, char** argv);
int run_show(int argc, char** argv);
int run_swap(int argc, char** argv);
int run_copy(int argc, char** argv);
int run_reverse(int argc, char** argv);
int run_set(int argc, char** argv);
int run_install(int argc, char** argv);
int run_uninstall(int argc, char** argv);
int run_capture(int argc, char** argv);
int run_apply(int argc, char** argv);
int run_spread(int argc, char** argv);
int run_sort(int argc, char** argv);
int run_from_image(int argc, char** argv);
int run_preview(int argc, char** argv);
int run_check(int argc, char** argv);
int run_fix(int argc, char** argv);
