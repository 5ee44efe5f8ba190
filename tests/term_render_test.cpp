// The renderer on a device driven directly, its output read back by the terminal model:
// what the window would show, cell by cell.
#include "platform/terminal/term_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "color/color_levels.h"
#include "editor_session.h"
#include "platform/terminal/term_palette.h"
#include "platform/vga/vga_palette.h"
#include "terminal_model.h"

namespace {

model_rgb of_register(vga_rgb c) {
    return {color_8_bits(c.red), color_8_bits(c.green), color_8_bits(c.blue)};
}

model_rgb of_xterm(std::uint32_t c) {
    return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
            static_cast<std::uint8_t>(c)};
}

constexpr model_rgb white{255, 255, 255};

// The terminal the renderer draws on: xterm, erasing in the pen's background or not, with
// a light default background and a default foreground no display colour has.
const terminal_traits& renderer_terminal(bool bce) {
    static const auto traits = [] {
        std::array<terminal_traits, 2> t{terminal_model_named("xterm"), terminal_model_named("xterm")};
        for (terminal_traits& each : t) {
            each.default_foreground = {1, 2, 3};
            each.default_background = white;
        }
        t[0].back_color_erase = false;
        return t;
    }();
    return traits[bce ? 1 : 0];
}

// The entries of the OSC 4 sequences received, and how many each set.
std::vector<int> entries_set(const terminal_model& t) {
    std::vector<int> entries;
    for (const std::vector<int>& set : t.color_sets()) entries.insert(entries.end(), set.begin(), set.end());
    return entries;
}
std::vector<int> pairs_per_set(const terminal_model& t) {
    std::vector<int> pairs;
    for (const std::vector<int>& set : t.color_sets()) pairs.push_back(static_cast<int>(set.size()));
    return pairs;
}

// The lowest entry of the terminal's table any cell names; 256 if none does.
int lowest_entry(const terminal_model& t) {
    int lowest = 256;
    for (const model_cell& c : t.cells())
        for (const color_ref& ref : {c.fg, c.bg})
            if (ref.what == color_ref::kind::indexed) lowest = std::min(lowest, int(ref.index));
    return lowest;
}

term_render_options options_for(term_color_path path, bool bce = true) { return {path, bce}; }

// A renderer and the terminal it draws on.
struct screen {
    term_renderer renderer;
    terminal_model terminal;
    std::string last;  // the bytes of the last render

    screen(term_render_options options, int rows = 25, int columns = 80)
        : renderer(options), terminal(renderer_terminal(options.erase_uses_background), rows, columns) {
        renderer.set_size(rows, columns);
        terminal.set_strict(true);
    }
    // Each present is whole, in sequences the terminal acts on, and draws in colours
    // alone: bold, underline or reverse would change them on some terminals.
    void render(const vga_device& device, const vga_damage& damage) {
        last.clear();
        renderer.render(device, damage, last);
        terminal.feed(last);
        EXPECT_FALSE(terminal.mid_sequence()) << "a sequence left unfinished";
        EXPECT_EQ(terminal.take_not_understood(), std::vector<std::string>{});
        EXPECT_TRUE(std::none_of(terminal.cells().begin(), terminal.cells().end(),
                                 [](const model_cell& c) { return c.bold || c.underline || c.reverse; }))
            << "an attribute in " << last;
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
    void SetUp() override { render(); }
    void render() { s.render(device, editor.take_damage()); }
    // Terminal row and column of the centre of swatch k's first row of cells.
    static int swatch_row(int k) { return k < 8 ? 9 : 14; }
    static int swatch_column(int k) { return 8 + 8 * (k % 8); }

    editor_session editor;
    const vga_device& device = editor.device();
    screen s{options_for(GetParam())};
};

}  // namespace

TEST_P(editor_screen_test, TextReadsAsWordsCentredInTheirCells) {
    const terminal_model& t = s.terminal;
    // "TINCTOR" at grid column 12: fourteen columns from column 22, the word in the middle.
    EXPECT_EQ(t.row_columns(0).find("TINCTOR"), 25u);
    EXPECT_EQ(t.row_columns(2).substr(52, 16), "  STEP    =   1 ");
    // The marker joins the label and the value it points at.
    EXPECT_EQ(t.row_columns(5).substr(0, 20), " R:>       0<     0 ");
    // Entry 1's blue is 2a: the value stays over its swatch (terminal columns 14 to 21).
    const std::string blue = t.row_columns(7);
    EXPECT_EQ(blue.find("2a"), 17u);
    EXPECT_EQ(blue.substr(0, 4), " B: ");
    for (int column = 17; column < 19 && GetParam() != term_color_path::fixed_256; ++column)
        EXPECT_EQ(t.shown_foreground(7, column),
                  (model_rgb{0xF3, 0xF3, 0xF3}));  // register 1 as the labels have it
}

TEST_P(editor_screen_test, SwatchesShowTheirColours) {
    for (int k = 0; k < 16; ++k) {
        const model_rgb want = of_register(vga_standard_colors[k]);
        const model_rgb shown = s.terminal.shown_background(swatch_row(k), swatch_column(k));
        if (GetParam() == term_color_path::fixed_256) {
            const std::uint32_t x = term_xterm_color(term_nearest_xterm_entry(vga_standard_colors[k]));
            EXPECT_EQ(shown, of_xterm(x)) << k;
        } else {
            EXPECT_EQ(shown, want) << k;
        }
    }
    if (GetParam() == term_color_path::fixed_256) {
        // Blue 0,0,170 is nearest the cube's 0,0,175; light grey 170,170,170 the ramp's 168.
        EXPECT_EQ(s.terminal.shown_background(swatch_row(1), swatch_column(1)), (model_rgb{0, 0, 175}));
        EXPECT_EQ(s.terminal.shown_background(swatch_row(7), swatch_column(7)), (model_rgb{168, 168, 168}));
        EXPECT_GE(lowest_entry(s.terminal), 16);  // never the terminal's own 0-15
        EXPECT_TRUE(s.terminal.color_sets().empty());
    }
}

// At the swatches' edges only the upper half block is drawn, whose glyph meets the
// cell's top in the fonts of xterm and st (their lower half block leaves the cell's
// bottom row uncovered, a line apart from the swatch): every edge cell shows its top
// half in the glyph and its bottom half in the background.
TEST_P(editor_screen_test, SwatchEdgesUseTheUpperHalfBlock) {
    int edges = 0;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const model_cell& cell = s.terminal.cell(r, c);
            if (cell.ch == U' ' || (cell.ch >= U'!' && cell.ch <= U'~')) continue;
            ++edges;
            EXPECT_EQ(cell.ch, U'\u2580') << r << "," << c;
        }
    EXPECT_GE(edges, 16 * 4) << "every swatch has cells at its top and bottom edges";
}

// For a terminal that draws blocks from its font: whole cells only, each in its top
// half's colour, so the swatches keep the black gap between them.
TEST_P(editor_screen_test, WholeCellsWhereBlocksComeFromTheFont) {
    term_render_options options = options_for(GetParam());
    options.whole_cells = true;
    const terminal_model t = from_scratch(device, options);
    for (const model_cell& cell : t.cells())
        EXPECT_TRUE(cell.ch == U' ' || (cell.ch >= U'!' && cell.ch <= U'~'));
    for (int k = 0; k < 16; ++k) {
        const model_rgb want = t.shown_background(swatch_row(k), swatch_column(k));
        EXPECT_EQ(want, s.terminal.shown_background(swatch_row(k), swatch_column(k))) << k;
    }
    // Between the upper and the lower swatches a whole row of cells stays black.
    int black_rows = 0;
    for (int r = swatch_row(0); r < swatch_row(8); ++r)
        if (t.shown_background(r, swatch_column(1)) == (model_rgb{0, 0, 0})) ++black_rows;
    EXPECT_GE(black_rows, 1);
}

TEST_P(editor_screen_test, KeysSendOnlyWhatChanged) {
    const terminal_model before = s.terminal;
    editor.key(editor_plus);  // entry 0's red: 0 to 1
    render();
    if (GetParam() == term_color_path::dynamic) {
        EXPECT_LE(s.last.size(), 64u);
        EXPECT_EQ(entries_set(s.terminal).back(), 16);
        EXPECT_EQ(s.terminal.color_sets().size(), 17u);  // the 16 of the first frame and this one
    }
    // Only the value field's cells and the swatch's change.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            if (s.terminal.cell(r, c).ch != before.cell(r, c).ch) {
                EXPECT_TRUE(r == 5 && c >= 8 && c < 14) << r << "," << c;
            }
            if (s.terminal.shown_background(r, c) != before.shown_background(r, c)) {
                EXPECT_TRUE(r >= 8 && r <= 12 && c >= 6 && c < 14) << r << "," << c;
            }
        }
    EXPECT_EQ(s.terminal.row_columns(5).substr(0, 20), " R:>       1<     0 ");
    EXPECT_TRUE(s.terminal.looks_like(from_scratch(device, options_for(GetParam()))));

    for (const int key : {editor_right, editor_up, editor_step_up}) {
        editor.key(key);
        render();
        // In 24-bit colour the pen after a swatch's lower half blocks needs both colours set again.
        EXPECT_LE(s.last.size(), GetParam() == term_color_path::direct ? 64u : 48u);
        EXPECT_TRUE(s.terminal.looks_like(from_scratch(device, options_for(GetParam()))));
    }
    render();
    EXPECT_EQ(s.last, "");  // nothing damaged, nothing sent
}

INSTANTIATE_TEST_SUITE_P(paths, editor_screen_test, ::testing::ValuesIn(all_paths));

// The strict terminal these tests read with: quiet on what it acts on, and names the rest.
TEST(strict_terminal, NamesWhatItDoesNotActOn) {
    const struct {
        std::string bytes;
        std::vector<std::string> named;
    } cases[] = {
        {"\033]4;16;rgb:ff/00/00\a\033[2J\033[38;5;16;48;2;1;2;3mA\r\033[3;4H\033[m\xe2\x96\x80", {}},
        {"\a\033[5m\033[38;7m", {"control 7", "SGR 5", "SGR 38 without its colour"}},
        {"\033[3I\033[?1u\033]2;title\a\033]4;16;red\a", {"CSI 3I", "CSI ?1u", "OSC 2", "OSC 4 colour red"}},
        {"\033Z\033Pq\033\\\xe2\x96"
         "A",
         {"ESC Z", "DCS", "a broken UTF-8 character"}},
    };
    for (const auto& c : cases) {
        terminal_model t(renderer_terminal(true));
        t.set_strict(true);
        t.feed(c.bytes);
        EXPECT_EQ(t.take_not_understood(), c.named) << c.bytes;
        EXPECT_TRUE(t.take_not_understood().empty());
    }
    terminal_model t(renderer_terminal(true));
    t.set_strict(true);
    t.feed("\033[38;5");
    EXPECT_TRUE(t.mid_sequence());
    t.feed("m\xe2");
    EXPECT_TRUE(t.mid_sequence());
}

TEST(term_render_palette, DefinesOnlyTheEntriesOnScreenOneAPiece) {
    vga_device device = editor_session().device();
    screen s(options_for(term_color_path::dynamic));
    s.render(device, device.take_damage());
    std::vector<int> want;
    for (int i = 16; i < 32; ++i) want.push_back(i);
    EXPECT_EQ(entries_set(s.terminal), want);
    EXPECT_EQ(pairs_per_set(s.terminal), std::vector<int>(16, 1));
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
    const std::size_t sets = s.terminal.color_sets().size();
    s.renderer.invalidate();
    s.render(device, {});
    EXPECT_EQ(s.terminal.color_sets().size(), sets + 16);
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
        EXPECT_EQ(s.terminal.row_columns(0).substr(0, 12), c.row);
        EXPECT_TRUE(s.terminal.looks_like(from_scratch(device, options_for(term_color_path::direct))));
    }
}

// A name typed at a prompt, on a row anchored as the presenter anchors the row of a
// line being read: the text stands still as it grows and shrinks, each key costs the
// bytes of its own character, and the cursor is where the next character lands.
TEST(term_render_words, ATypedLineStandsStill) {
    vga_device device;
    device.set_mode(19);
    screen s(options_for(term_color_path::direct));
    s.render(device, device.take_damage());
    device.set_text_pos(23, 1);
    device.write_text("Enter FILENAME : ");
    s.renderer.anchor_row(23);
    const auto render_with_cursor = [&] {
        s.last.clear();
        s.renderer.render(device, device.take_damage(), s.last);
        s.renderer.append_cursor_move(device, s.last);
        s.terminal.feed(s.last);
    };
    render_with_cursor();
    EXPECT_EQ(s.terminal.row_columns(22).substr(0, 34), "Enter       FILENAME          :   ");
    const std::string name = "name.pal";
    const auto typed = [&](std::size_t length) {  // as the line reader echoes it
        device.set_text_pos(23, 18);
        device.write_text((name.substr(0, length) + std::string(name.size() - length, ' ')).c_str());
        device.set_text_pos(23, static_cast<int>(18 + length));
        render_with_cursor();
        EXPECT_EQ(s.terminal.row_columns(22).substr(34, 8),
                  name.substr(0, length) + std::string(8 - length, ' '))
            << length;
        EXPECT_EQ(s.terminal.cursor_column(), static_cast<int>(34 + length)) << length;
        EXPECT_EQ(s.terminal.cursor_row(), 22);
    };
    typed(1);
    for (std::size_t length = 2; length <= name.size(); ++length) {
        typed(length);
        EXPECT_EQ(s.last, name.substr(length - 1, 1)) << "the bytes of key " << length;
    }
    typed(3);  // two backspaces and a cut
    EXPECT_LE(s.last.size(), 16u);
    EXPECT_EQ(s.terminal.row_columns(22).substr(0, 34), "Enter       FILENAME          :   ");

    screen fresh(options_for(term_color_path::direct));
    fresh.renderer.anchor_row(23);
    vga_damage all;
    all.mode_changed = true;
    all.registers.set();
    fresh.render(device, all);
    EXPECT_TRUE(s.terminal.looks_like(fresh.terminal));
}

TEST(term_render_window, OutsideTheViewTheWindowShowsIndexZero) {
    for (const bool bce : {true, false}) {
        for (const term_color_path path : all_paths) {
            vga_device device = editor_session().device();
            device.remap_entry(0, 0x000020);  // index 0 a dark blue, not the terminal's own background
            screen s(options_for(path, bce), 30, 100);
            s.render(device, device.take_damage());
            const model_rgb zero = s.terminal.shown_background(1, 12);  // a black cell inside the view
            EXPECT_NE(zero, white);
            for (int r = 0; r < 30; ++r)
                for (int c = 0; c < 100; ++c) {
                    if (r >= 2 && r < 27 && c >= 10 && c < 90) continue;
                    ASSERT_EQ(s.terminal.cell(r, c).ch, U' ');
                    ASSERT_EQ(s.terminal.shown_background(r, c), zero) << bce << " " << r << "," << c;
                }
            // Index 0 changed: the window follows.
            device.remap_entry(0, 0x002000);
            s.render(device, device.take_damage());
            EXPECT_NE(s.terminal.shown_background(0, 0), zero);
            EXPECT_EQ(s.terminal.shown_background(0, 0), s.terminal.shown_background(1, 12));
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
            vga_device device = editor_session().device();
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
                    device.set_text_pos(below(25) + 1, below(40) + 1);
                    device.write_text("x");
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
