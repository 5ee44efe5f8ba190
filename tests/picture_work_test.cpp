// tinctor-palette's picture work run as a subprocess, on pictures the tests make:
// from-image's colours against the ones painted, and preview's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "palette_run.h"
#include "picture_files.h"

namespace {

struct six {
    int red, green, blue;
    bool operator==(const six&) const = default;
    bool operator<(const six& o) const {
        return red != o.red ? red < o.red : green != o.green ? green < o.green : blue < o.blue;
    }
};

[[maybe_unused]] void PrintTo(const six& c, std::ostream* os) {
    *os << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

// The eight-bit level the display shows for a six-bit one.
std::uint8_t eight(int v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); }

std::vector<six> read_dac16(const std::string& path) {
    const auto bytes = read_bytes(path);
    std::vector<six> out;
    for (std::size_t i = 0; i + 2 < bytes.size() && out.size() < 16; i += 3)
        out.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return out;
}

// Colours none of which is another's neighbour on the grid, with areas all different.
const std::vector<six> painted = {{63, 0, 0}, {0, 42, 21}, {10, 20, 30}, {63, 63, 63},
                                  {0, 0, 0},  {33, 3, 50}, {60, 50, 5},  {21, 21, 21}};

// Stripes of the painted colours, stripe i (i + 1) * 4 pixels wide, 48 high.
test_picture striped(int extra_width = 0) {
    int width = extra_width;
    for (std::size_t i = 0; i < painted.size(); ++i) width += static_cast<int>(i + 1) * 4;
    test_picture p = blank_picture(width, 48);
    int x = 0;
    for (std::size_t i = 0; i < painted.size(); ++i) {
        const int w = static_cast<int>(i + 1) * 4;
        p.fill(x, 0, w, 48, eight(painted[i].red), eight(painted[i].green), eight(painted[i].blue));
        x += w;
    }
    return p;
}

}  // namespace

TEST(FromImage, FlatColoursComeBackExactlyMostUsedFirstOrByLightness) {
    scratch_dir dir;
    ASSERT_TRUE(write_test_png(dir / "stripes.png", striped()));
    palette_run r = run_palette({"from-image", "--sort=use", "stripes.png", "out.dac"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "tinctor-palette: the picture has only 8 colours; registers 8 to 15 are black\n");
    std::vector<six> expected(painted.rbegin(), painted.rend());  // the widest stripe is the last
    expected.resize(16, six{0, 0, 0});
    EXPECT_EQ(read_dac16(dir / "out.dac"), expected);

    // By lightness: the greys in order, and the same set of colours.
    r = run_palette({"from-image", "stripes.png", "light.dac"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<six> light = read_dac16(dir / "light.dac");
    light.resize(8);
    const auto at = [&](six c) { return std::find(light.begin(), light.end(), c) - light.begin(); };
    EXPECT_LT(at({0, 0, 0}), at({21, 21, 21}));
    EXPECT_LT(at({21, 21, 21}), at({63, 63, 63}));
    EXPECT_EQ(at({63, 63, 63}), 7);
    std::sort(light.begin(), light.end());
    std::vector<six> sorted = painted;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(light, sorted);
}

TEST(FromImage, FlatRegionsBesideAGradientKeepTheirColoursAndRunsAgree) {
    // The eight stripes, then a 96-pixel gradient of 96 x 48 colours none of them
    // shows: 16 colours must now stand for several thousand.
    test_picture p = striped(96);
    const int x0 = p.width - 96;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x)
            p.fill(x0 + x, y, 1, 1, static_cast<std::uint8_t>(40 + x * 2),
                   static_cast<std::uint8_t>(60 + y * 3), static_cast<std::uint8_t>(200 - x));
    scratch_dir dir;
    ASSERT_TRUE(write_test_png(dir / "mixed.png", p));
    const palette_run r = run_palette({"from-image", "mixed.png", "a.dac"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<six> got = read_dac16(dir / "a.dac");
    ASSERT_EQ(got.size(), 16u);
    for (const six& c : painted)
        EXPECT_NE(std::find(got.begin(), got.end(), c), got.end())
            << c.red << " " << c.green << " " << c.blue;
    std::vector<six> distinct = got;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "a colour twice";

    // The same picture, and the same picture again as a JPEG: the same bytes each time.
    ASSERT_EQ(run_palette({"from-image", "mixed.png", "b.dac"}, "", dir.path()).exit_code, 0);
    EXPECT_EQ(read_bytes(dir / "a.dac"), read_bytes(dir / "b.dac"));
    ASSERT_TRUE(write_test_jpeg(dir / "mixed.jpg", p, 95));
    ASSERT_EQ(run_palette({"from-image", "mixed.jpg", "c.dac"}, "", dir.path()).exit_code, 0);
    ASSERT_EQ(run_palette({"from-image", "mixed.jpg", "d.dac"}, "", dir.path()).exit_code, 0);
    EXPECT_EQ(read_bytes(dir / "c.dac"), read_bytes(dir / "d.dac"));
    // JPEG moves colours a little: each flat colour comes back within a level or two.
    const std::vector<six> jpeg = read_dac16(dir / "c.dac");
    for (const six& c : painted) {
        const bool near = std::any_of(jpeg.begin(), jpeg.end(), [&](const six& j) {
            return std::abs(j.red - c.red) <= 2 && std::abs(j.green - c.green) <= 2 &&
                   std::abs(j.blue - c.blue) <= 2;
        });
        EXPECT_TRUE(near) << c.red << " " << c.green << " " << c.blue;
    }
}

TEST(FromImage, PicturesThatAreNotOrBadUsageWriteNothing) {
    scratch_dir dir;
    ASSERT_TRUE(write_test_png(dir / "good.png", striped()));
    auto png = read_bytes(dir / "good.png");
    write_bytes(dir / "cut.png", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)});
    ASSERT_TRUE(write_test_jpeg(dir / "good.jpg", striped(), 90));
    auto jpg = read_bytes(dir / "good.jpg");
    write_bytes(dir / "cut.jpg", {jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() / 2)});
    write_bytes(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});
    write_bytes(dir / "keep.dac", {'o', 'l', 'd'});
    struct case_row {
        std::vector<std::string> args;
        int exit_code;
        std::string message;
    };
    const case_row cases[] = {
        {{"text.png"}, 1, "tinctor-palette: text.png: not a PNG or JPEG picture\n"},
        {{"cut.png"}, 1, "tinctor-palette: cut.png: the file ends inside the picture\n"},
        {{"cut.jpg"}, 1, "tinctor-palette: cut.jpg: damaged JPEG: Premature end of JPEG file\n"},
        {{"none.png"}, 1, "tinctor-palette: cannot read none.png: No such file or directory\n"},
        {{"--for=gif", "good.png"}, 2, "--for takes vga or terminal, not 'gif'"},
        {{"--sort", "chroma", "good.png"}, 2, "--sort takes lightness, hue or use, not 'chroma'"},
        {{"--from", "gpl", "good.png"}, 2, "--from is for palettes"},
        {{"good.png", "extra"}, 2, "from-image takes IMAGE OUTPUT"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"from-image"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("keep.dac");
        const palette_run r = run_palette(args, "", dir.path());
        EXPECT_EQ(r.exit_code, c.exit_code) << c.message << r.err;
        EXPECT_TRUE(c.exit_code == 1 ? r.err == c.message : contains(r.err, c.message)) << r.err;
        EXPECT_EQ(read_text(dir / "keep.dac"), "old");
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"cut.jpg", "cut.png", "good.jpg", "good.png",
                                                       "keep.dac", "text.png"}));
}
