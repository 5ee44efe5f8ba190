// The six-bit grid in OKLab: linear light of the 64 levels looked up, the nearest
// grid colour found by descent from the rounded sRGB colour.
#include "color/color_grid.h"

#include <array>
#include <cmath>

#include "color/color_levels.h"

namespace {

// Linear light of each six-bit level, through its eight-bit level.
const std::array<double, 64>& linear_levels() {
    static const std::array<double, 64> table = [] {
        std::array<double, 64> t{};
        for (int v = 0; v < 64; ++v)
            t[static_cast<std::size_t>(v)] =
                color_linear_of_srgb(color_8_bits(static_cast<std::uint8_t>(v)) / 255.0);
        return t;
    }();
    return table;
}

int clamp_level(double v) {
    const long r = std::lround(v * color_dac_max);
    return r < 0 ? 0 : r > color_dac_max ? color_dac_max : static_cast<int>(r);
}

double squared_distance(color_lab p, color_lab q) {
    const double dl = p.lightness - q.lightness, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

}  // namespace

double color_linear_of_level(std::uint8_t six) { return linear_levels()[six & 63]; }

color_lab color_oklab_of_dac(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const auto& lin = linear_levels();
    return color_oklab_of_linear(lin[red & 63], lin[green & 63], lin[blue & 63]);
}

void color_nearest_dac(color_lab target, std::uint8_t dac[3]) {
    const color_rgb guess = color_of_oklab(target);
    int at[3] = {clamp_level(guess.red), clamp_level(guess.green), clamp_level(guess.blue)};
    auto distance = [&](const int(&c)[3]) {
        return squared_distance(
            target, color_oklab_of_dac(static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                       static_cast<std::uint8_t>(c[2])));
    };
    double best = distance(at);
    // Steepest descent over the 26 neighbours; the distance is smooth over the
    // grid, so the walk from the rounded colour ends within a step or two.
    for (bool moved = true; moved;) {
        moved = false;
        int next[3] = {at[0], at[1], at[2]};
        for (int dr = -1; dr <= 1; ++dr)
            for (int dg = -1; dg <= 1; ++dg)
                for (int db = -1; db <= 1; ++db) {
                    const int c[3] = {at[0] + dr, at[1] + dg, at[2] + db};
                    if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] > 63 || c[1] > 63 || c[2] > 63) continue;
                    const double d = distance(c);
                    if (d < best) {
                        best = d;
                        next[0] = c[0], next[1] = c[1], next[2] = c[2];
                        moved = true;
                    }
                }
        at[0] = next[0], at[1] = next[1], at[2] = next[2];
    }
    for (int k = 0; k < 3; ++k) dac[k] = static_cast<std::uint8_t>(at[k]);
}
