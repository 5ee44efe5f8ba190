// tinctor-palette sort: orders the colours of a range of registers by OKLab
// lightness or hue, equal keys keeping their register order.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "color/color_grid.h"
#include "palette_tool/commands.h"
#include "palette_tool/palette_operation.h"

namespace {

enum option_id { opt_by = 256 };

// Below this OKLab chroma a colour counts as a grey: its hue means nothing to the eye.
constexpr double grey_chroma = 0.02;

// Keys are compared in fixed steps far below what the eye or the grid resolves, so
// that colours of one hue (a colour and its darker forms) count as equal, whatever
// the last bits of the arithmetic.
struct sort_key {
    int group;  // greys (0) before colours (1)
    long long value;
    bool operator<(const sort_key& o) const { return group != o.group ? group < o.group : value < o.value; }
};

sort_key key_of(dac_color c, bool by_hue) {
    const color_lch lch = color_oklch(color_oklab_of_dac(c.red, c.green, c.blue));
    if (!by_hue || lch.chroma < grey_chroma) return {0, std::llround(lch.lightness * 1e9)};
    return {1, std::llround(lch.hue * 1e6)};
}

}  // namespace

int run_sort(int argc, char** argv) {
    static const option own[] = {{"by", required_argument, nullptr, opt_by}};
    bool by_hue = false;
    const palette_operation op =
        parse_operation(argc, argv, "sort", "FIRST LAST", 2, own, [&](int, const char* arg) {
            const std::string by = arg;
            if (by != "lightness" && by != "hue")
                usage_error("--by takes lightness or hue, not '" + shown_operand(by) + "'");
            by_hue = by == "hue";
        });
    const register_range r = range_operands(op, 0);
    return run_operation(op, [&](palette& colors) {
        std::stable_sort(colors.begin() + r.low, colors.begin() + r.high + 1,
                         [&](dac_color x, dac_color y) { return key_of(x, by_hue) < key_of(y, by_hue); });
    });
}
