// The colour-vision simulation against the published matrices of Machado, Oliveira
// and Fernandes (2009).
#include "color/color_vision.h"

#include <gtest/gtest.h>

#include "color/color_oklab.h"

namespace {

void expect_matrix(const color_matrix& got, const color_matrix& want, const char* what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[r][c], want[r][c], 1e-9) << what << " " << r << "," << c;
}

}  // namespace

TEST(ColorVision, PublishedStepsAndInterpolationBetweenThem) {
    // From the paper's table: deuteranomaly 0.5 and 0.6, protanopia and tritanopia.
    const color_matrix deutan_05 = {
        {{0.547494, 0.607765, -0.155259}, {0.181692, 0.781742, 0.036566}, {-0.010410, 0.027275, 0.983136}}};
    const color_matrix deutan_06 = {
        {{0.498864, 0.674741, -0.173604}, {0.205199, 0.754872, 0.039929}, {-0.011131, 0.030969, 0.980162}}};
    const color_matrix protan_10 = {
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    const color_matrix tritan_10 = {
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    const color_matrix identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    expect_matrix(color_deficiency_matrix(color_deficiency::deutan, 0.5), deutan_05, "deutan 0.5");
    expect_matrix(color_deficiency_matrix(color_deficiency::deutan, 0.6), deutan_06, "deutan 0.6");
    expect_matrix(color_deficiency_matrix(color_deficiency::protan, 1.0), protan_10, "protan 1.0");
    expect_matrix(color_deficiency_matrix(color_deficiency::tritan, 1.0), tritan_10, "tritan 1.0");
    for (auto d : {color_deficiency::protan, color_deficiency::deutan, color_deficiency::tritan})
        expect_matrix(color_deficiency_matrix(d, 0.0), identity, color_deficiency_name(d));
    // 0.531 lies 31 % of the way from 0.5 to 0.6.
    color_matrix between;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) between[r][c] = 0.69 * deutan_05[r][c] + 0.31 * deutan_06[r][c];
    expect_matrix(color_deficiency_matrix(color_deficiency::deutan, 0.531), between, "deutan 0.531");
    // Out of range is clamped, not read past the table.
    expect_matrix(color_deficiency_matrix(color_deficiency::protan, 1.7), protan_10, "protan 1.7");
    expect_matrix(color_deficiency_matrix(color_deficiency::protan, -1), identity, "protan -1");
}

TEST(ColorVision, SimulationAppliesTheMatrixInLinearLight) {
    // Pure red for a protanope: the first column of the protanopia matrix, the
    // negative blue clipped to the gamut, encoded back to sRGB.
    const color_rgb red = color_simulate(color_deficiency::protan, 1.0, color_of_8_bits(255, 0, 0));
    EXPECT_NEAR(red.red, color_srgb_of_linear(0.152286), 1e-9);
    EXPECT_NEAR(red.green, color_srgb_of_linear(0.114503), 1e-9);
    EXPECT_DOUBLE_EQ(red.blue, 0);
    // A mid grey for a tritanope: each row applied to linear 0.5 grey.
    const double g = color_linear_of_srgb(0x80 / 255.0);
    const color_rgb grey = color_simulate(color_deficiency::tritan, 1.0, color_of_8_bits(0x80, 0x80, 0x80));
    EXPECT_NEAR(grey.red, color_srgb_of_linear(g * (1.255528 - 0.076749 - 0.178779)), 1e-9);
    EXPECT_NEAR(grey.green, color_srgb_of_linear(g * (-0.078411 + 0.930809 + 0.147602)), 1e-9);
    EXPECT_NEAR(grey.blue, color_srgb_of_linear(g * (0.004733 + 0.691367 + 0.303900)), 1e-9);
    // Severity 0 is normal vision.
    const color_rgb c = color_of_8_bits(0x12, 0x9a, 0xf0);
    const color_rgb same = color_simulate(color_deficiency::deutan, 0, c);
    EXPECT_NEAR(same.red, c.red, 1e-12);
    EXPECT_NEAR(same.green, c.green, 1e-12);
    EXPECT_NEAR(same.blue, c.blue, 1e-12);
}

TEST(ColorVision, RedAndGreenMergeForADeuteranopeButNotForATritanope) {
    // Tango's red and green: far apart for normal vision, close for a deuteranope.
    const color_rgb red = color_of_8_bits(0xcc, 0x00, 0x00), green = color_of_8_bits(0x4e, 0x9a, 0x06);
    const double normal = color_oklab_distance(color_oklab(red), color_oklab(green));
    auto seen = [&](color_deficiency d) {
        return color_oklab_distance(color_oklab(color_simulate(d, 1.0, red)),
                                    color_oklab(color_simulate(d, 1.0, green)));
    };
    EXPECT_GT(normal, 0.25);
    EXPECT_LT(seen(color_deficiency::deutan), normal / 3);
    EXPECT_GT(seen(color_deficiency::tritan), normal / 2);
}
