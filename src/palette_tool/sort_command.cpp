// tinctor-palette sort: orders the colours of a range of registers by OKLab
// lightness or hue, equal keys keeping their register order.
#include <string>

#include "palette_tool/commands.h"
#include "palette_tool/palette_operation.h"
#include "palette_tool/palette_order.h"

namespace {
enum option_id { opt_by = 256 };
}  // namespace

int run_sort(int argc, char** argv) {
    static const option own[] = {{"by", required_argument, nullptr, opt_by}};
    color_order order = color_order::lightness;
    const palette_operation op =
        parse_operation(argc, argv, "sort", "FIRST LAST INPUT OUTPUT", 2, own, [&](int, const char* arg) {
            if (!color_order_named(arg, order))
                usage_error(std::string("--by takes lightness or hue, not '") + arg + "'");
        });
    const register_range r = range_operands(op, 0);
    return run_operation(
        op, [&](palette& colors) { sort_colors(colors.data() + r.low, colors.data() + r.high + 1, order); });
}
