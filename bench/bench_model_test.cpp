// What the benchmarks rest on: the terminal model's cells, wrap and counts of queries and
// text as the figures read them, and that each model minimum, replayed, makes its screen.
#include <gtest/gtest.h>

#include "byte_minimum.h"
#include "terminal_model.h"

namespace {

// An xterm, as the benchmarks' pty presents itself.
terminal_model xterm(int rows = 25, int columns = 80) {
    return terminal_model(terminal_model_named("xterm"), rows, columns);
}

terminal_model fed(const std::string& bytes, int rows = 25, int columns = 80) {
    terminal_model m = xterm(rows, columns);
    m.feed(bytes);
    return m;
}

const std::string start = "\033[?1049h\033[?25l";  // as a full-screen program begins

}  // namespace

TEST(BenchModel, SequencesLandOnTheirCells) {
    const terminal_model m =
        fed("\033]4;17;rgb:00/00/"
            "aa\a\033[3;5H\033[38;5;17;48;2;1;2;3m\xe2\x96\x80x\033[1;4m\033[0;7mr\033[2;1H\033[41m\033[K");
    EXPECT_EQ(m.cell(2, 4).ch, U'\u2580');
    EXPECT_EQ(m.cell(2, 4).fg, (color_ref{color_ref::kind::indexed, 17, {}}));
    EXPECT_EQ(m.shown_foreground(2, 4), (model_rgb{0, 0, 0xAA}));
    EXPECT_EQ(m.cell(2, 4).bg, (color_ref{color_ref::kind::direct, 0, {1, 2, 3}}));
    EXPECT_EQ(m.cell(2, 5).ch, U'x');
    model_cell reversed;  // SGR 0 took bold and underline away, 7 reversed
    reversed.ch = U'r';
    reversed.reverse = true;
    EXPECT_EQ(m.cell(2, 6), reversed);
    // EL erases in the pen's background, as xterm does.
    EXPECT_EQ(m.cell(1, 79).bg, (color_ref{color_ref::kind::indexed, 1, {}}));
    EXPECT_EQ(m.cell(0, 0).bg, color_ref{});
    EXPECT_EQ(m.cursor_row(), 1);
    EXPECT_EQ(m.cursor_column(), 0);
}

TEST(BenchModel, WrapsOnlyWhenTheNextCharacterComes) {
    terminal_model m = fed("\033[1;79Hab");
    EXPECT_EQ(m.cursor_row(), 0);
    EXPECT_TRUE(m.wrap_pending());
    m.feed("c");
    EXPECT_EQ(m.cell(1, 0).ch, U'c');
    m.feed("\033[25;80Hz\r\n");  // a line feed on the last row scrolls
    EXPECT_EQ(m.cell(0, 0).ch, U'c');
    EXPECT_EQ(m.cell(23, 79).ch, U'z');
}

// The editing sequences of other programs (nano's first screen is an anchor): on rows
// A to E, what each leaves in the first column of the top six rows and in row 0.
TEST(BenchModel, EditingSequencesMoveTheCells) {
    const struct {
        const char* what;
        std::string bytes;
        const char* first_column;
        const char* row0;
    } cases[] = {
        {"LF at the bottom of a region scrolls it alone", "\033[2;4r\033[4;1H\n", "ACD E ", "A    "},
        {"RI at its top scrolls it down", "\033[2;4r\033[2;1H\033M", "A BCE ", "A    "},
        {"IL", "\033[2;1H\033[L", "A BCDE", "A    "},
        {"DL of two", "\033[2;1H\033[2M", "ADE   ", "A    "},
        {"SU", "\033[S", "BCDE  ", "B    "},
        {"ICH of two", "\033[1;1Hxyz\033[1;2H\033[2@", "xBCDE ", "x  yz"},
        {"DCH", "\033[1;1Hxyz\033[1;1H\033[P", "yBCDE ", "yz   "},
        {"REP", "\033[1;1Hx\033[3b", "xBCDE ", "xxxx "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const terminal_model m = fed("A\r\nB\r\nC\r\nD\r\nE" + c.bytes);
        std::string first_column;
        for (int r = 0; r < 6; ++r) first_column += m.row_columns(r)[0];
        EXPECT_EQ(first_column, c.first_column);
        EXPECT_EQ(m.row_columns(0).substr(0, 5), c.row0);
    }
}

TEST(BenchModel, SplitAnywhereReadsTheSame) {
    const std::string bytes =
        start + "\033]4;16;rgb:01/02/03;17;?\033\\\033[5;7H\033[48;5;16m\xe2\x96\x80 \033[c";
    const terminal_model whole = fed(bytes);
    terminal_model bytewise = xterm();
    for (char c : bytes) bytewise.feed(std::string(1, c));
    EXPECT_TRUE(bytewise.looks_like(whole));
    EXPECT_EQ(bytewise.palette(), whole.palette());
    EXPECT_EQ(bytewise.query_bytes(), whole.query_bytes());
    EXPECT_EQ(bytewise.cursor_column(), whole.cursor_column());
}

TEST(BenchModel, CountsQueriesApartFromSets) {
    const std::string queries = "\033]4;1;?\a\033]4;2;?;3;?\033\\\033[c";
    terminal_model m = fed(queries);
    EXPECT_EQ(m.query_bytes(), queries.size());
    EXPECT_TRUE(m.color_sets().empty());
    // A query among sets counts as its pair alone.
    m.feed("\033]4;16;rgb:ffff/0000/8080;5;?\a\033]4;17;#102030\a");
    EXPECT_EQ(m.query_bytes(), queries.size() + 4);
    EXPECT_EQ(m.palette()[16], (model_rgb{0xFF, 0x00, 0x80}));
    EXPECT_EQ(m.palette()[17], (model_rgb{0x10, 0x20, 0x30}));
    m.feed("\033]104;16\a");
    EXPECT_FALSE(m.entry_set(16));
    EXPECT_TRUE(m.entry_set(17));
    EXPECT_EQ(m.color_sets(), (std::vector<std::vector<int>>{{16}, {17}}));  // 16 was set once
}

TEST(BenchModel, TextBytesLeaveOutSequences) {
    const terminal_model m = fed("\033[?1049lThanks\r\n\033[1mX\xc3\xa9");
    EXPECT_EQ(m.text_bytes(), 6u + 2u + 1u + 2u);
}

// Each minimum, fed to a copy of the screen it starts from, makes the screen it aims at.
TEST(ByteMinimum, ReplayedItMakesTheScreen) {
    const struct {
        const char* what;
        std::string before, after;
        int exact;  // the minimum's size; -1: only the replay and an upper bound are checked
    } cases[] = {
        {"nothing changes", start + "\033[2;2Hab", "", 0},
        {"a frame on the other screen", "",
         start + "\033]4;16;rgb:00/00/aa;17;rgb:00/aa/00;99;rgb:11/11/11\a\033[2J\033[3;5H\033[48;5;16m    "
                 "\033[38;2;243;243;243mAB\033[4;5H\033[48;5;17m\xe2\x96\x80\xe2\x96\x80\033[25;1HZ",
         -1},
        {"an entry the screen shows changes colour", start + "\033]4;16;rgb:00/00/00\a\033[48;5;16m  ",
         "\033]4;16;rgb:04/00/00\a", 20},  // one OSC 4 pair, no cell
        {"an entry no cell shows changes colour", start + "\033]4;16;rgb:00/00/00\a\033[48;5;17m  ",
         "\033]4;16;rgb:04/00/00\a", 0},  // nothing to send
        {"two whole rows wrap from one to the next", start, std::string(160, 'x'), 160},
        {"a typed character and the cursor after it", start + "\033[23;35H\033[?25h", "a\033[23;37H", 2},
        {"a gap in other colours is stepped over, not printed again", start + "\033[41mA\033[42mB\033[41mC",
         "\033[1;1HX\033[1;3HY", 6},  // CR X CUF Y
        {"a cell far away", start + "\033[1;1H", "\033[20;70Hq\033[1;1H", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const terminal_model from = fed(c.before);
        terminal_model to = from;
        to.feed(c.after);
        const std::string bytes = minimum_update(from, to);
        terminal_model replay = from;
        replay.feed(bytes);
        EXPECT_TRUE(replay.looks_like(to));
        if (to.cursor_visible()) {
            EXPECT_EQ(replay.cursor_row(), to.cursor_row());
            EXPECT_EQ(replay.cursor_column(), to.cursor_column());
        }
        EXPECT_LE(bytes.size(), c.after.size());
        if (c.exact >= 0) {
            EXPECT_EQ(bytes.size(), static_cast<std::size_t>(c.exact)) << bytes;
        }
    }
}

TEST(ByteMinimum, AResizeRedrawsTheViewWhereItMoved) {
    const std::string view = start + "\033[48;2;0;0;0m\033[2J\033[1;1HTINCTOR\033[10;10H\033[48;5;16m  ";
    const terminal_model from = fed(view);
    terminal_model to = from;
    to.resize(30, 100);
    to.feed("\033[m\033[2J\033[48;2;0;0;0m\033[3;11HTINCTOR\033[12;20H\033[48;5;16m  ");
    terminal_model replay = from;
    replay.resize(30, 100);
    replay.feed(minimum_update(from, to));
    EXPECT_TRUE(replay.looks_like(to));
}

TEST(ByteMinimum, LeavingGivesBackOnlyWhatTheScreenShowed) {
    const std::map<int, std::string> reported = {{16, "rgb:1010/2020/3030"}, {1, "rgb:0000/0000/0000"}};
    const terminal_model before = fed(start + "\033]4;16;rgb:00/00/aa;17;rgb:00/aa/00;18;rgb:aa/00/00\a" +
                                      "\033[48;5;16m \033[48;5;18m \033[1m");
    terminal_model after = before;
    after.feed("\033]4;1;rgb:aa/00/00\a\033[?1049l\033[?25h\033[mBye\r\n");
    const std::string exit = minimum_exit_sequences(before, after, reported);
    terminal_model replay = before;
    replay.feed(exit);
    EXPECT_FALSE(replay.mode(1049, false));
    EXPECT_TRUE(replay.cursor_visible());
    EXPECT_EQ(replay.pen(), model_cell{});
    EXPECT_EQ(replay.palette()[16], (model_rgb{0x10, 0x20, 0x30}));  // as the terminal reported it
    EXPECT_FALSE(replay.entry_set(18));                              // reported nothing: reset
    EXPECT_EQ(replay.palette()[18], initial_palette(replay.traits())[18]);
    EXPECT_EQ(replay.palette()[17],
              (model_rgb{0x00, 0xAA, 0x00}));  // shown by no cell: a minimal program never set it
    EXPECT_EQ(replay.palette()[1], (model_rgb{0xAA, 0x00, 0x00}));  // left as the program leaves it
    EXPECT_NE(exit.find(";16;rgb:1010/2020/3030"), std::string::npos);
    EXPECT_EQ(minimum_exit_bytes(before, after, reported), exit.size() + 5);  // and "Bye\r\n"

    // Leaving the other screen puts back the pen saved on entering it; without it, only
    // the exit's own SGR does.
    const terminal_model plain = fed("\033[1;41mA");
    terminal_model plain_replay = plain;
    plain_replay.feed(minimum_exit_sequences(plain, plain, reported));
    EXPECT_EQ(plain_replay.pen(), model_cell{});
}
