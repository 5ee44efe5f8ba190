// The text-mode encoding in both directions.
#include "palette_files/text_mode.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(2 * data.size());
    out.resize(text_mode_encode(data.data(), data.size(), out.data()));
    return out;
}

std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& stored) {
    std::vector<std::uint8_t> out(stored.size());
    out.resize(text_mode_decode(stored.data(), stored.size(), out.data()));
    return out;
}

}  // namespace

TEST(TextMode, KnownEncodings) {
    struct case_t {
        std::vector<std::uint8_t> data, stored;
    };
    const case_t cases[] = {
        {{0x0A, 0x0D, 0x1A, 0x00}, {0x0D, 0x0A, 0x0D, 0x1A, 0x00}},  // red 10, green 13, blue 26
        {{0x0D, 0x0A}, {0x0D, 0x0D, 0x0A}},                          // red 13, green 10
        {{0x0A, 0x0A}, {0x0D, 0x0A, 0x0D, 0x0A}},
        {{0x1A, 0x00, 0xFF}, {0x1A, 0x00, 0xFF}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.data), c.stored);
        EXPECT_EQ(decode(c.stored), c.data);
    }
}

TEST(TextMode, DecodingKeepsEveryCarriageReturnNotBeforeALineFeed) {
    struct case_t {
        std::vector<std::uint8_t> stored, data;
    };
    const case_t cases[] = {
        {{0x0D}, {0x0D}},  // last in the file
        {{0x01, 0x0D}, {0x01, 0x0D}},
        {{0x0D, 0x0D, 0x0A}, {0x0D, 0x0A}},
        {{0x0D, 0x41}, {0x0D, 0x41}},
        {{0x0A}, {0x0A}},                                // a bare line feed is data too
        {{0x1A, 0x0D, 0x0A, 0x1A}, {0x1A, 0x0A, 0x1A}},  // 0x1A does not end the data
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.stored), c.data);
}

TEST(TextMode, EveryByteStringRoundTrips) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 3);
    const std::uint8_t interesting[] = {0x0A, 0x0D, 0x1A, 0x00};
    for (int n = 0; n < 2000; ++n) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(n % 70));
        for (auto& b : data) b = interesting[pick(random)];
        EXPECT_EQ(decode(encode(data)), data);
    }
}
