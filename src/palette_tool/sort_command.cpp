// tinctor-palette sort: orders the colours of a range of registers by OKLab
// lightness or hue, equal keys keeping their register order.
#include <iterator>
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
            constexpr color_order orders[] = {color_order::lightness, color_order::hue};
            static_assert(std::size(orders) == std::size(sort_keys));
            order = orders[word_index("by", sort_keys, arg)];
        });
    const register_range r = range_operands(op, 0);
    return run_operation(
        op, [&](palette& colors) { sort_colors(colors.data() + r.low, colors.data() + r.high + 1, order); });
}
