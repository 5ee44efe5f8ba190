// tinctor-palette convert: reads a palette in one format and writes it in another.
#include <getopt.h>

#include <cstdio>
#include <string>

#include "palette_tool/commands.h"
#include "palette_tool/tool.h"

namespace {
enum option_id { opt_foreground = 256, opt_background, opt_cursor };
}  // namespace

int run_convert(int argc, char** argv) {
    static const option options[] = {
        {"from", required_argument, nullptr, 'f'},
        {"to", required_argument, nullptr, 't'},
        {"foreground", required_argument, nullptr, opt_foreground},
        {"background", required_argument, nullptr, opt_background},
        {"cursor", required_argument, nullptr, opt_cursor},
        {nullptr, 0, nullptr, 0},
    };
    const palette_format* from = nullptr;
    const palette_format* to = nullptr;
    terminal_extras extras;
    bool cursor_given = false;
    int c;
    while ((c = getopt_long(argc, argv, "f:t:", options, nullptr)) != -1) {
        switch (c) {
        case 'f':
            from = named_format(optarg);
            break;
        case 't':
            to = named_format(optarg);
            break;
        case opt_foreground:
            extras.foreground = register_number("foreground", optarg);
            break;
        case opt_background:
            extras.background = register_number("background", optarg);
            break;
        case opt_cursor:
            extras.cursor = register_number("cursor", optarg);
            cursor_given = true;
            break;
        default:
            option_error();
        }
    }
    // The cursor follows the foreground unless it is given.
    if (!cursor_given) extras.cursor = extras.foreground;

    const int operands = argc - optind;
    if (operands < 1 || operands > 2) usage_error("convert takes INPUT and an optional OUTPUT");
    const std::string input = argv[optind];
    const std::string output = operands == 2 ? argv[optind + 1] : "-";
    to = output_format(to, output);
    const loaded_palette loaded = load_input(input, from);
    write_palette(output, to, loaded.colors, extras);
    return 0;
}
