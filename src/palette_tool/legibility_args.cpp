// The options of check and fix, parsed in one place.
#include "palette_tool/legibility_args.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "palette_tool/commands.h"
#include "palette_tool/tool.h"

#define LEGIBILITY_RULE_OPTIONS                                                         \
    TINCTOR_HELP_FROM_RECOGNISED                                                        \
    "      --background=REG     the register of the background (0)\n"                   \
    "      --foreground=REG     the register of the foreground (7)\n"                   \
    "      --min-contrast=R     WCAG 2 ratio of text on the background (4.5)\n"         \
    "      --min-dim-contrast=R\n"                                                      \
    "                           WCAG 2 ratio of ANSI 8, dim text and comments (3.0)\n"  \
    "      --min-foreground-contrast=R\n"                                               \
    "                           the foreground and ANSI 15 on the background (7.0)\n"   \
    "      --apca[=LC]          text must also reach APCA |Lc| LC (60)\n"               \
    "      --min-distance=D     OKLab distance below which two slots look alike\n"      \
    "                           (0.04)\n"                                               \
    "      --strict             the colour-on-colour pairs fail the check too\n"        \
    "      --cvd=TYPE           also for a colour-vision deficiency: protan, deutan,\n" \
    "                           tritan or all (repeated, or listed with commas)\n"      \
    "      --severity=S         of the deficiency, 0 (none) to 1 (full, the default)\n"

const char* const legibility_check_options = LEGIBILITY_RULE_OPTIONS
    "      --json               the findings as one JSON object on standard output\n"
    "      --png=FILE           the report drawn as a picture in FILE as well\n";

const char* const legibility_fix_options = LEGIBILITY_RULE_OPTIONS TINCTOR_HELP_TO_FORMAT;

namespace {

enum option_id {
    opt_background = 256,
    opt_foreground,
    opt_min_contrast,
    opt_min_dim_contrast,
    opt_min_foreground_contrast,
    opt_apca,
    opt_min_distance,
    opt_strict,
    opt_cvd,
    opt_severity,
    opt_json,
    opt_png,
};

double number(const char* option, const char* text, double low, double high) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (*text == '\0' || *end != '\0' || errno != 0 || !std::isfinite(v) || v < low || v > high) {
        char range[64];
        std::snprintf(range, sizeof range, "a number from %g to %g", low, high);
        usage_error(std::string("--") + option + " takes " + range + ", not '" + text + "'");
    }
    return v;
}

void add_deficiencies(legibility_options& rules, const std::string& list) {
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = list.find(',', at);
        const std::string name = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const std::size_t word = word_index("cvd", deficiency_words, name);  // past the names: all
        for (std::size_t i = 0; i < color_deficiencies; ++i) {
            const auto d = static_cast<color_deficiency>(i);
            if (word != i && word != color_deficiencies) continue;
            bool have = false;
            for (auto e : rules.deficiencies) have = have || e == d;
            if (!have) rules.deficiencies.push_back(d);
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
}

// The options of the rules, which check and fix both take.
constexpr option rule_options[] = {
    {"from", required_argument, nullptr, 'f'},
    {"background", required_argument, nullptr, opt_background},
    {"foreground", required_argument, nullptr, opt_foreground},
    {"min-contrast", required_argument, nullptr, opt_min_contrast},
    {"min-dim-contrast", required_argument, nullptr, opt_min_dim_contrast},
    {"min-foreground-contrast", required_argument, nullptr, opt_min_foreground_contrast},
    {"apca", optional_argument, nullptr, opt_apca},
    {"min-distance", required_argument, nullptr, opt_min_distance},
    {"strict", no_argument, nullptr, opt_strict},
    {"cvd", required_argument, nullptr, opt_cvd},
    {"severity", required_argument, nullptr, opt_severity},
};

// The rules' options, then a command's own, then the end getopt_long looks for.
std::vector<option> with_rule_options(std::initializer_list<option> own) {
    std::vector<option> all(std::begin(rule_options), std::end(rule_options));
    all.insert(all.end(), own);
    all.push_back({nullptr, 0, nullptr, 0});
    return all;
}

}  // namespace

legibility_command_line parse_legibility_command_line(int argc, char** argv, bool fix) {
    static const std::vector<option> check_options = with_rule_options(
        {{"json", no_argument, nullptr, opt_json}, {"png", required_argument, nullptr, opt_png}});
    static const std::vector<option> fix_options =
        with_rule_options({{"to", required_argument, nullptr, 't'}});
    legibility_command_line line;
    int background = 0, foreground = 7;
    int c;
    while ((c = getopt_long(argc, argv, fix ? "f:t:" : "f:", fix ? fix_options.data() : check_options.data(),
                            nullptr)) != -1) {
        switch (c) {
        case 'f':
            line.from = named_format(optarg);
            break;
        case 't':
            line.to = named_format(optarg);
            break;
        case opt_background:
            background = register_number("background", optarg);
            break;
        case opt_foreground:
            foreground = register_number("foreground", optarg);
            break;
        case opt_min_contrast:
            line.rules.min_contrast = number("min-contrast", optarg, 1, 21);
            break;
        case opt_min_dim_contrast:
            line.rules.min_dim_contrast = number("min-dim-contrast", optarg, 1, 21);
            break;
        case opt_min_foreground_contrast:
            line.rules.min_foreground_contrast = number("min-foreground-contrast", optarg, 1, 21);
            break;
        case opt_apca:
            line.rules.apca = true;
            if (optarg != nullptr) line.rules.min_apca = number("apca", optarg, 0, 108);
            break;
        case opt_min_distance:
            line.rules.min_distance = number("min-distance", optarg, 0, 1);
            break;
        case opt_strict:
            line.rules.strict = true;
            break;
        case opt_cvd:
            add_deficiencies(line.rules, optarg);
            break;
        case opt_severity:
            line.rules.severity = number("severity", optarg, 0, 1);
            break;
        case opt_json:
            line.json = true;
            break;
        case opt_png:
            line.png = optarg;
            break;
        default:
            option_error();
        }
    }
    if (background == foreground) usage_error("--foreground and --background name the same register");
    line.rules.background = color_ansi_of_register[background];
    line.rules.foreground = color_ansi_of_register[foreground];
    for (int i = optind; i < argc; ++i) line.operands.push_back(argv[i]);
    return line;
}
