// sRGB linearisation, relative luminance, the WCAG 2 ratio and APCA Lc against
// published reference values.
#include "color/color_contrast.h"

#include <gtest/gtest.h>

namespace {

color_rgb hex(unsigned v) { return color_of_8_bits(v >> 16 & 0xff, v >> 8 & 0xff, v & 0xff); }

}  // namespace

TEST(ColorContrast, LinearisationFollowsBothPiecesOfTheSrgbCurve) {
    // IEC 61966-2-1: 0.04045 is the joint of the linear toe and the power curve.
    EXPECT_DOUBLE_EQ(color_linear_of_srgb(0), 0);
    EXPECT_DOUBLE_EQ(color_linear_of_srgb(1), 1);
    EXPECT_NEAR(color_linear_of_srgb(0.04045), 0.0031308, 1e-7);
    EXPECT_NEAR(color_linear_of_srgb(10 / 255.0), 10 / 255.0 / 12.92, 1e-12);  // on the toe
    EXPECT_NEAR(color_linear_of_srgb(0.5), 0.2140411, 1e-7);
    for (int v = 0; v <= 255; ++v)
        EXPECT_NEAR(color_srgb_of_linear(color_linear_of_srgb(v / 255.0)), v / 255.0, 1e-12) << v;
}

TEST(ColorContrast, RelativeLuminanceWeighsThePrimaries) {
    EXPECT_DOUBLE_EQ(color_relative_luminance(hex(0xff0000)), 0.2126);
    EXPECT_DOUBLE_EQ(color_relative_luminance(hex(0x00ff00)), 0.7152);
    EXPECT_DOUBLE_EQ(color_relative_luminance(hex(0x0000ff)), 0.0722);
    EXPECT_NEAR(color_relative_luminance(hex(0xffffff)), 1, 1e-12);
    EXPECT_NEAR(color_relative_luminance(hex(0x808080)), 0.2158605, 1e-7);
}

TEST(ColorContrast, WcagRatiosOfPublishedExamples) {
    // WCAG 2: white on black is 21:1; #767676 is the lightest grey that reaches
    // 4.5:1 on white, #777777 just misses it.
    struct pair {
        unsigned a, b;
        double ratio;
    };
    const pair cases[] = {
        {0x000000, 0xffffff, 21.0}, {0x767676, 0xffffff, 4.54}, {0x777777, 0xffffff, 4.48},
        {0x0000ff, 0xffffff, 8.59}, {0xff0000, 0x000000, 5.25}, {0x808080, 0x808080, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(color_wcag_ratio(hex(c.a), hex(c.b)), c.ratio, 0.005) << std::hex << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(color_wcag_ratio(hex(c.a), hex(c.b)), color_wcag_ratio(hex(c.b), hex(c.a)));
    }
}

TEST(ColorContrast, ApcaMatchesTheReferenceTestValues) {
    // The apca-w3 test values for 0.0.98G-4g (text, background, Lc), both
    // polarities, and the extremes black on white and white on black.
    struct pair {
        unsigned text, background;
        double lc;
    };
    const pair cases[] = {
        {0x888888, 0xffffff, 63.056469930209424}, {0xffffff, 0x888888, -68.54146436644962},
        {0x000000, 0xaaaaaa, 58.146262578561334}, {0xaaaaaa, 0x000000, -56.24113336839742},
        {0x112233, 0xddeeff, 91.66830811481631},  {0xddeeff, 0x112233, -93.06770049484275},
        {0x112233, 0x444444, 8.32326136957393},   {0x444444, 0x112233, -7.526878460278154},
        {0x000000, 0xffffff, 106.04067321268862}, {0xffffff, 0x000000, -107.88473318309848},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(color_apca_lc(hex(c.text), hex(c.background)), c.lc, 1e-9)
            << std::hex << c.text << " on " << c.background;
    // Below the low clip the contrast is none at all.
    EXPECT_EQ(color_apca_lc(hex(0x112233), hex(0x223344)), 0);
    EXPECT_EQ(color_apca_lc(hex(0x777777), hex(0x777777)), 0);
}

TEST(ColorContrast, DacColoursGoThroughTheDisplaysEightBitLevels) {
    const color_rgb c = color_of_dac(63, 21, 0);
    EXPECT_DOUBLE_EQ(c.red, 1.0);
    EXPECT_DOUBLE_EQ(c.green, 0x55 / 255.0);
    EXPECT_DOUBLE_EQ(c.blue, 0.0);
}
