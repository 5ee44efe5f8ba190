// The renderer on a device driven directly, its output read back by a small model of
// a terminal: what the window would show, cell by cell.
#include "platform/terminal/term_render.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "color/color_levels.h"
#include "editor_like_screen.h"
#include "platform/terminal/term_palette.h"

namespace {

struct rgb8 {
    int r = 0, g = 0, b = 0;
    bool operator==(const rgb8&) const = default;
};

rgb8 of_register(vga_rgb c) { return {color_8_bits(c.red), color_8_bits(c.green), color_8_bits(c.blue)}; }

// A terminal as far as the renderer uses one: cursor moves, erase, SGR colours, OSC 4
// and UTF-8 text. Anything else it does not know fails the test.
class terminal_model {
public:
    terminal_model(int rows, int columns, bool bce) : rows_(rows), columns_(columns), bce_(bce) {
        cells_.assign(static_cast<std::size_t>(rows * columns), cell{});
        for (int i = 16; i < 256; ++i) {
            const std::uint32_t c = term_xterm_color(i);
            palette_[i] = {int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)};
        }
    }

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                ASSERT_LT(end, bytes.size()) << "unfinished CSI";
                csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == ']') {
                const std::size_t end = bytes.find('\a', i);
                ASSERT_NE(end, std::string::npos) << "unfinished OSC";
                osc(bytes.substr(i + 2, end - i - 2));
                i = end + 1;
            } else if (c == '\r') {
                column_ = 0;
                wrap_ = false;
                ++i;
            } else {
                ASSERT_GE(c, 0x20) << "control byte " << int(c);
                std::uint32_t cp = c;
                int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
                if (extra) cp = c & (extra == 2 ? 0x0F : 0x1F);
                for (int k = 1; k <= extra; ++k)
                    cp = cp << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
                put(cp);
                i += static_cast<std::size_t>(1 + extra);
            }
        }
    }

    // What a cell shows: its character and colours (foreground only where it shows).
    std::uint32_t glyph(int row, int column) const { return at(row, column).glyph; }
    rgb8 background(int row, int column) const { return resolve(at(row, column).bg, true); }
    rgb8 foreground(int row, int column) const { return resolve(at(row, column).fg, false); }
    // A row as text, a half block as '#'.
    std::string text(int row) const {
        std::string s;
        for (int c = 0; c < columns_; ++c) {
            const std::uint32_t g = glyph(row, c);
            s += g < 0x80 ? static_cast<char>(g) : '#';
        }
        return s;
    }
    bool looks_like(const terminal_model& o, std::string* where = nullptr) const {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < columns_; ++c) {
                const bool same = glyph(r, c) == o.glyph(r, c) && background(r, c) == o.background(r, c) &&
                                  (glyph(r, c) == ' ' || foreground(r, c) == o.foreground(r, c));
                if (!same) {
                    if (where) *where = "row " + std::to_string(r) + " column " + std::to_string(c);
                    return false;
                }
            }
        return true;
    }

    // A new size; the cells are the terminal's, the palette stays.
    void resize(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        cells_.assign(static_cast<std::size_t>(rows * columns), cell{});
        row_ = column_ = 0;
    }

    std::vector<int> osc4_pairs;  // pairs in each OSC 4 received
    std::vector<int> entries_set;
    int lowest_indexed = 256;  // the lowest 256-colour entry an SGR named

private:
    struct color {
        int kind = 0;  // 0 the terminal's default, 1 an entry, 2 24-bit
        int value = 0;
        rgb8 rgb{};
        bool operator==(const color&) const = default;
    };
    struct cell {
        std::uint32_t glyph = ' ';
        color fg, bg;
    };

    const cell& at(int row, int column) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    rgb8 resolve(const color& c, bool background) const {
        if (c.kind == 2) return c.rgb;
        if (c.kind == 1) return palette_[c.value];
        return background ? rgb8{255, 255, 255} : rgb8{1, 2, 3};  // a light default, not the display's black
    }

    void put(std::uint32_t cp) {
        if (wrap_) {
            column_ = 0;
            row_ = std::min(row_ + 1, rows_ - 1);
            wrap_ = false;
        }
        ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_);
        cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = {cp, fg_, bg_};
        if (column_ == columns_ - 1)
            wrap_ = true;
        else
            ++column_;
    }

    void csi(const std::string& params, char final) {
        std::vector<int> p;
        for (std::size_t i = 0; i <= params.size();) {
            const std::size_t end = std::min(params.find(';', i), params.size());
            p.push_back(end == i ? -1 : std::atoi(params.substr(i, end - i).c_str()));
            i = end + 1;
        }
        const auto arg = [&](std::size_t k, int fallback) {
            return k < p.size() && p[k] > 0 ? p[k] : fallback;
        };
        wrap_ = false;
        switch (final) {
        case 'H':
            row_ = arg(0, 1) - 1;
            column_ = arg(1, 1) - 1;
            break;
        case 'A':
            row_ -= arg(0, 1);
            break;
        case 'B':
            row_ += arg(0, 1);
            break;
        case 'C':
            column_ += arg(0, 1);
            break;
        case 'D':
            column_ -= arg(0, 1);
            break;
        case 'G':
            column_ = arg(0, 1) - 1;
            break;
        case 'J':
            ASSERT_EQ(p[0], 2);
            for (cell& c : cells_) c = {' ', color{}, bce_ ? bg_ : color{}};
            break;
        case 'm':
            sgr(p);
            break;
        default:
            FAIL() << "unknown CSI " << final;
        }
        row_ = std::clamp(row_, 0, rows_ - 1);
        column_ = std::clamp(column_, 0, columns_ - 1);
    }

    void sgr(const std::vector<int>& p) {
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (p[k] <= 0) {
                fg_ = bg_ = color{};
            } else if (p[k] == 38 || p[k] == 48) {
                color& c = p[k] == 38 ? fg_ : bg_;
                ASSERT_LT(k + 2, p.size());
                if (p[k + 1] == 5) {
                    c = {1, p[k + 2], {}};
                    lowest_indexed = std::min(lowest_indexed, p[k + 2]);
                    k += 2;
                } else {
                    ASSERT_EQ(p[k + 1], 2);
                    ASSERT_LT(k + 4, p.size());
                    c = {2, 0, {p[k + 2], p[k + 3], p[k + 4]}};
                    k += 4;
                }
            } else {
                FAIL() << "unknown SGR " << p[k];
            }
        }
    }

    void osc(const std::string& body) {
        ASSERT_EQ(body.rfind("4;", 0), 0u) << body;
        int pairs = 0;
        for (std::size_t i = 2; i < body.size();) {
            const std::size_t semi = body.find(';', i);
            ASSERT_NE(semi, std::string::npos);
            const int entry = std::atoi(body.substr(i, semi - i).c_str());
            const std::size_t end = std::min(body.find(';', semi + 1), body.size());
            const std::string spec = body.substr(semi + 1, end - semi - 1);
            unsigned r = 0, g = 0, b = 0;
            ASSERT_EQ(spec.size(), 12u) << spec;
            ASSERT_EQ(std::sscanf(spec.c_str(), "rgb:%2x/%2x/%2x", &r, &g, &b), 3) << spec;
            palette_[entry] = {int(r), int(g), int(b)};
            entries_set.push_back(entry);
            ++pairs;
            i = end + 1;
        }
        osc4_pairs.push_back(pairs);
    }

    int rows_, columns_;
    bool bce_;
    std::vector<cell> cells_;
    rgb8 palette_[256]{};
    int row_ = 0, column_ = 0;
    bool wrap_ = false;
    color fg_, bg_;
};

term_render_options options_for(term_color_path path, bool bce = true) { return {path, bce}; }

// A renderer and the terminal it draws on.
struct screen {
    term_renderer renderer;
    terminal_model terminal;
    std::string last;  // the bytes of the last render

    screen(term_render_options options, int rows = 25, int columns = 80)
        : renderer(options), terminal(rows, columns, options.erase_uses_background) {
        renderer.set_size(rows, columns);
    }
    void render(const vga_device& device, const vga_damage& damage) {
        last.clear();
        renderer.render(device, damage, last);
        terminal.feed(last);
    }
};

// What a fresh renderer shows for the device as it is now.
terminal_model from_scratch(const vga_device& device, term_render_options options, int rows = 25,
                            int columns = 80) {
    screen s(options, rows, columns);
    vga_damage all;
    all.mode_changed = true;
    all.registers.set();
    all.grid_cells.set();
    s.render(device, all);
    return s.terminal;
}

const term_color_path all_paths[] = {term_color_path::dynamic, term_color_path::direct,
                                     term_color_path::fixed_256};

class editor_screen_test : public ::testing::TestWithParam<term_color_path> {
protected:
    void SetUp() override {
        editor.draw();
        s.render(device, device.take_damage());
    }
    void render() { s.render(device, device.take_damage()); }
    // Terminal row and column of the centre of swatch k's first row of cells.
    static int swatch_row(int k) { return k < 8 ? 9 : 14; }
    static int swatch_column(int k) { return 8 + 8 * (k % 8); }

    vga_device device;
    editor_like_screen editor{device};
    screen s{options_for(GetParam())};
};

}  // namespace

TEST_P(editor_screen_test, TextReadsAsWordsCentredInTheirCells) {
    const terminal_model& t = s.terminal;
    // "TINCTOR" at grid column 12: fourteen columns from column 22, the word in the middle.
    EXPECT_EQ(t.text(0).find("TINCTOR"), 25u);
    EXPECT_EQ(t.text(2).substr(52, 16), "  STEP    =   1 ");
    // The marker joins the label and the value it points at.
    EXPECT_EQ(t.text(5).substr(0, 20), " R:>       0<     0 ");
    // Entry 1's blue is 2a: the value stays over its swatch (terminal columns 14 to 21).
    const std::string blue = t.text(7);
    EXPECT_EQ(blue.find("2a"), 17u);
    EXPECT_EQ(blue.substr(0, 4), " B: ");
    for (int column = 17; column < 19 && GetParam() != term_color_path::fixed_256; ++column)
        EXPECT_EQ(t.foreground(7, column), (rgb8{0xF3, 0xF3, 0xF3}));  // register 1 as the labels have it
}

TEST_P(editor_screen_test, SwatchesShowTheirColours) {
    for (int k = 0; k < 16; ++k) {
        const rgb8 want = of_register(vga_standard_colors[k]);
        const rgb8 shown = s.terminal.background(swatch_row(k), swatch_column(k));
        if (GetParam() == term_color_path::fixed_256) {
            const std::uint32_t x = term_xterm_color(term_nearest_xterm_entry(vga_standard_colors[k]));
            EXPECT_EQ(shown, (rgb8{int(x >> 16), int((x >> 8) & 0xFF), int(x & 0xFF)})) << k;
        } else {
            EXPECT_EQ(shown, want) << k;
        }
    }
    if (GetParam() == term_color_path::fixed_256) {
        // Blue 0,0,170 is nearest the cube's 0,0,175; light grey 170,170,170 the ramp's 168.
        EXPECT_EQ(s.terminal.background(swatch_row(1), swatch_column(1)), (rgb8{0, 0, 175}));
        EXPECT_EQ(s.terminal.background(swatch_row(7), swatch_column(7)), (rgb8{168, 168, 168}));
        EXPECT_GE(s.terminal.lowest_indexed, 16);  // never the terminal's own 0-15
        EXPECT_TRUE(s.terminal.osc4_pairs.empty());
    }
}

TEST_P(editor_screen_test, KeysSendOnlyWhatChanged) {
    const terminal_model before = s.terminal;
    editor.plus();  // entry 0's red: 0 to 1
    render();
    if (GetParam() == term_color_path::dynamic) {
        EXPECT_LE(s.last.size(), 64u);
        EXPECT_EQ(s.terminal.entries_set.back(), 16);
        EXPECT_EQ(s.terminal.osc4_pairs.size(), 17u);  // the 16 of the first frame and this one
    }
    // Only the value field's cells and the swatch's change.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            if (s.terminal.glyph(r, c) != before.glyph(r, c)) {
                EXPECT_TRUE(r == 5 && c >= 8 && c < 14) << r << "," << c;
            }
            if (s.terminal.background(r, c) != before.background(r, c)) {
                EXPECT_TRUE(r >= 8 && r <= 12 && c >= 6 && c < 14) << r << "," << c;
            }
        }
    EXPECT_EQ(s.terminal.text(5).substr(0, 20), " R:>       1<     0 ");
    EXPECT_TRUE(s.terminal.looks_like(from_scratch(device, options_for(GetParam()))));

    const auto keys = {&editor_like_screen::right, &editor_like_screen::up, &editor_like_screen::step_up};
    for (auto key : keys) {
        (editor.*key)();
        render();
        // In 24-bit colour the pen after a swatch's lower half blocks needs both colours set again.
        EXPECT_LE(s.last.size(), GetParam() == term_color_path::direct ? 64u : 48u);
        EXPECT_TRUE(s.terminal.looks_like(from_scratch(device, options_for(GetParam()))));
    }
    render();
    EXPECT_EQ(s.last, "");  // nothing damaged, nothing sent
}

INSTANTIATE_TEST_SUITE_P(paths, editor_screen_test, ::testing::ValuesIn(all_paths));

TEST(term_render_palette, DefinesOnlyTheEntriesOnScreenOneAPiece) {
    vga_device device;
    editor_like_screen(device).draw();
    screen s(options_for(term_color_path::dynamic));
    s.render(device, device.take_damage());
    std::vector<int> want;
    for (int i = 16; i < 32; ++i) want.push_back(i);
    EXPECT_EQ(s.terminal.entries_set, want);
    EXPECT_EQ(s.terminal.osc4_pairs, std::vector<int>(16, 1));
    std::bitset<vga_registers> defined;
    for (int i = 16; i < 32; ++i) defined.set(i);
    EXPECT_EQ(s.renderer.defined_entries(), defined);
    EXPECT_LE(s.last.size(), 5564u);  // 1.3 x the 4,280 of the 16 entries and the cells

    // A register set and set back, and one no cell shows, send nothing.
    device.remap_entry(17, 0x3F);
    device.remap_entry(17, 0x2A0000);
    device.remap_entry(200, 0x3F);
    s.render(device, device.take_damage());
    EXPECT_EQ(s.last, "");
    // A palette change alone ends with the SGR that makes xterm repaint.
    device.remap_entry(17, 0x3F);
    s.render(device, device.take_damage());
    EXPECT_EQ(s.last, "\033]4;17;rgb:ff/00/00\a\033[m");

    // A resize redraws the cells, not the palette.
    s.renderer.set_size(30, 100);
    s.terminal.resize(30, 100);
    s.render(device, {});
    EXPECT_EQ(s.last.find("\033]4"), std::string::npos);
    std::string where;
    const terminal_model larger = from_scratch(device, options_for(term_color_path::dynamic), 30, 100);
    EXPECT_TRUE(s.terminal.looks_like(larger, &where)) << where;

    // Once the terminal's colours are given back, the entries on screen are defined again.
    s.renderer.forget_defined_entries();
    EXPECT_TRUE(s.renderer.defined_entries().none());
    const std::size_t sets = s.terminal.osc4_pairs.size();
    s.renderer.invalidate();
    s.render(device, {});
    EXPECT_EQ(s.terminal.osc4_pairs.size(), sets + 16);
    EXPECT_EQ(s.renderer.defined_entries(), defined);
}

TEST(term_render_words, AWordIsLaidOutAgainWhenOneOfItsCharactersChanges) {
    struct write {
        int column;
        const char* text;
    };
    struct step_case {
        std::vector<write> writes;
        const char* row;  // terminal columns 0 to 11
    };
    const step_case cases[] = {
        {{{1, "AB"}}, " AB         "},
        {{{1, "AB"}, {3, "C"}}, " ABC        "},       // joined: three characters in six columns
        {{{1, "ABC"}, {2, " "}}, "A   C       "},      // a written space splits the word
        {{{1, "ABCD"}, {4, "\x01"}}, " ABC        "},  // so does a character with no printable form
        {{{1, "AB"}, {4, "CD"}}, " AB    CD   "},
        {{{1, "AB"}, {3, "X"}, {4, "CD"}}, "  ABXCD     "},  // two words become one
    };
    for (const step_case& c : cases) {
        vga_device device;
        device.set_mode(19);
        screen s(options_for(term_color_path::direct));
        s.render(device, device.take_damage());
        for (const write& w : c.writes) {
            device.set_text_pos(1, w.column);
            device.write_text(w.text);
            s.render(device, device.take_damage());
        }
        EXPECT_EQ(s.terminal.text(0).substr(0, 12), c.row);
        EXPECT_TRUE(s.terminal.looks_like(from_scratch(device, options_for(term_color_path::direct))));
    }
}

TEST(term_render_window, OutsideTheViewTheWindowShowsIndexZero) {
    for (const bool bce : {true, false}) {
        for (const term_color_path path : all_paths) {
            vga_device device;
            editor_like_screen(device).draw();
            device.remap_entry(0, 0x000020);  // index 0 a dark blue, not the terminal's own background
            screen s(options_for(path, bce), 30, 100);
            s.render(device, device.take_damage());
            const rgb8 zero = s.terminal.background(1, 12);  // a black cell inside the view
            EXPECT_NE(zero, (rgb8{255, 255, 255}));
            for (int r = 0; r < 30; ++r)
                for (int c = 0; c < 100; ++c) {
                    if (r >= 2 && r < 27 && c >= 10 && c < 90) continue;
                    ASSERT_EQ(s.terminal.glyph(r, c), ' ');
                    ASSERT_EQ(s.terminal.background(r, c), zero) << bce << " " << r << "," << c;
                }
            // Index 0 changed: the window follows.
            device.remap_entry(0, 0x002000);
            s.render(device, device.take_damage());
            EXPECT_NE(s.terminal.background(0, 0), zero);
            EXPECT_EQ(s.terminal.background(0, 0), s.terminal.background(1, 12));
            EXPECT_TRUE(s.terminal.looks_like(from_scratch(device, options_for(path, bce), 30, 100)));
        }
    }
}

// Any mix of the display's operations, drawn as it goes, ends as a fresh renderer draws it:
// on a window the view fills (its last column pends a wrap) and on a larger one.
TEST(term_render_damage, UpdatesEndAsAFullRedraw) {
    for (const bool bce : {true, false}) {
        for (const term_color_path path : all_paths) {
            const bool fills = path != term_color_path::direct;
            const int rows = fills ? 25 : 27, columns = fills ? 80 : 84;
            std::mt19937 random(path == term_color_path::fixed_256 ? 3u : bce ? 1u : 2u);
            const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
            vga_device device;
            editor_like_screen(device).draw();
            screen s(options_for(path, bce), rows, columns);
            vga_damage unsent;  // presents skipped, as a caller behind on a slow link does
            for (int op = 0; op < 400; ++op) {
                switch (below(4)) {
                case 0:
                    device.set_color(static_cast<short>(below(3) == 0 ? below(256) : 16 + below(16)));
                    device.fill_rect(3, below(320), below(200), below(320), below(40) + below(200));
                    break;
                case 1: {
                    std::string text;
                    for (int n = below(6); n >= 0; --n) text += " ABC:<>0123"[below(11)];
                    device.set_text_color(static_cast<short>(below(3) == 0 ? below(256) : 1));
                    device.set_text_pos(below(25) + 1, below(40) + 1);
                    device.write_text(text.c_str());
                    break;
                }
                case 2:
                    device.remap_entry(below(4) == 0 ? below(256) : 16 + below(16),
                                       static_cast<std::uint32_t>(random() & 0x3F3F3F));
                    break;
                default:
                    editor_like_screen(device).write_at(below(25) + 1, below(40) + 1, "x");
                }
                unsent.merge(device.take_damage());
                if (below(3) == 0) continue;
                s.render(device, unsent);
                unsent = vga_damage{};
                std::string where;
                ASSERT_TRUE(s.terminal.looks_like(from_scratch(device, options_for(path, bce), rows, columns),
                                                  &where))
                    << "operation " << op << ", " << where;
            }
        }
    }
}
