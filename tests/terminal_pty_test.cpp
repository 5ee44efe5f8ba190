// tinctor on a fake terminal: the palette sequences, the restore and the key stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fake_terminal.h"
#include "terminal_budgets.h"
#include "test_files.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// OSC 4 sequences that set a colour (queries end in "?").
std::size_t colour_sets(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("\033]4;"); at != std::string::npos; at = text.find("\033]4;", at + 1)) {
        const std::size_t end = text.find('\a', at);
        if (end != std::string::npos && text[end - 1] != '?') ++n;
    }
    return n;
}

}  // namespace

TEST(TerminalPty, DynamicPaletteTerminal) {
    fake_terminal t({});
    t.settle_until("\033[?1049h");
    std::string start = t.since_mark();
    // One write asks for all 256 colours and then the device attributes.
    EXPECT_EQ(count_of(start, ";?\a"), 256u);
    EXPECT_LT(start.find("\033]4;255;?\a"), start.find("\033[c"));
    EXPECT_TRUE(contains(start, "\033[?1049h"));
    // Registers 16-255 go to the terminal's 256-colour entries in one OSC 4.
    EXPECT_TRUE(contains(start, ";16;rgb:00/00/00;17;rgb:00/00/aa;"));
    EXPECT_TRUE(contains(start, "48;5;17m"));          // swatch 1 drawn in entry 17
    EXPECT_TRUE(contains(start, "38;2;243;243;243"));  // labels (register 1) in 24-bit colour
    EXPECT_FALSE(contains(start, "Enter FILENAME"));   // no reply became a key (b would save)
    EXPECT_LE(start.size(), budget_full_frame);

    t.type("+");
    const std::string plus = t.since_mark();
    EXPECT_TRUE(contains(plus, "\033]4;16;rgb:04/00/00\a"));
    EXPECT_LE(plus.size(), budget_plus_dynamic);
    EXPECT_FALSE(contains(plus, "48;5;16"));  // the swatch is not sent again
    t.type("\033[C");
    EXPECT_LE(t.since_mark().size(), budget_move_dynamic);
    t.type("i");
    EXPECT_LE(t.since_mark().size(), budget_step_dynamic);

    t.type("q");
    EXPECT_EQ(t.wait_exit(), 0);
    const std::string end = t.since_mark();
    // Entries 16-255 get back exactly what the terminal reported.
    EXPECT_TRUE(contains(end, ";16;" + fake_terminal::reported_color(16) + ";17;"));
    EXPECT_TRUE(contains(end, ";255;" + fake_terminal::reported_color(255) + "\a"));
    EXPECT_TRUE(contains(end, "\033[?1049l"));
    EXPECT_TRUE(contains(end, "\033[?25h"));
    // Q: the default mode's registers are the standard colours; register 4 is ANSI red.
    EXPECT_TRUE(contains(end, "\033]4;1;rgb:aa/00/00\a"));
    EXPECT_TRUE(contains(end, "\033]4;4;rgb:00/00/aa\a"));
    EXPECT_TRUE(contains(end, "Thanks for Using TINCTOR v1.0\r\nK.Oxnar\r\n"));
    EXPECT_LT(end.find("\033[?1049l"), end.find("Thanks"));
    EXPECT_TRUE(same_settings(t.settings_now(), t.settings_before()));
}

TEST(TerminalPty, TwentyFourBitTerminal) {
    fake_terminal_options options;
    options.answer_colors = false;
    fake_terminal t({}, options);
    t.settle_until("\033[?1049h");
    const std::string start = t.since_mark();
    EXPECT_EQ(colour_sets(start), 0u);
    EXPECT_TRUE(contains(start, "48;2;0;0;170m"));  // swatch 1
    EXPECT_LE(start.size(), budget_full_frame);
    t.type("\033[C");
    t.type("+");
    const std::string plus = t.since_mark();
    EXPECT_EQ(colour_sets(plus), 0u);
    EXPECT_TRUE(contains(plus, "48;2;4;0;170m"));  // swatch 1's cells again in the new colour
    EXPECT_LE(plus.size(), budget_plus_24_bit);
    t.type("e");
    EXPECT_EQ(t.wait_exit(), 0);
    const std::string end = t.since_mark();
    EXPECT_FALSE(contains(end, "\033]104"));                // the terminal's entries were never touched
    EXPECT_TRUE(contains(end, "\033]4;4;rgb:04/00/aa\a"));  // E: edited register 1 into ANSI 4
    EXPECT_EQ(colour_sets(end), 1u);
    EXPECT_TRUE(same_settings(t.settings_now(), t.settings_before()));
}

TEST(TerminalPty, RepliesWithoutAnIndexAndNoDeviceAttributes) {
    fake_terminal_options options;
    options.tmux_style = true;
    fake_terminal t({"/R", "/S"}, options);
    EXPECT_EQ(t.wait_exit(), 1);
    // The index-less replies were taken in order: register 0 held entry 0's colour,
    // so /R's black is a change the terminal is told of, and nothing else is.
    EXPECT_TRUE(contains(t.output(), "\033]4;0;rgb:00/00/00\a"));
    EXPECT_EQ(colour_sets(t.output()), 1u);

    fake_terminal_options silent;
    silent.answer_colors = false;
    silent.answer_attributes = false;
    fake_terminal quiet({"/H"}, silent);  // gives up on the replies after about a second
    EXPECT_EQ(quiet.wait_exit(), 0);
    EXPECT_TRUE(contains(quiet.output(), "\tTINCTOR [PALETTE.EXT] [/S] [/R] [/H]\r\n"));
}

TEST(TerminalPty, PaletteFileLoadedIntoTheTerminal) {
    scratch_dir dir;
    std::vector<std::uint8_t> file;
    for (int i = 0; i < 16; ++i) file.insert(file.end(), {static_cast<std::uint8_t>(i), 0, 63, 0});
    write_bytes(dir / "p.pal", file);
    fake_terminal_options options;
    options.cwd = dir.path();
    fake_terminal t({"p.pal", "/S"}, options);
    EXPECT_EQ(t.wait_exit(), 1);
    // Register 1 (VGA blue) is ANSI 4. Register 0 already shows 0, 0, 63 (the fake
    // terminal's colour 0), so it alone is not sent.
    EXPECT_TRUE(contains(t.output(), "\033]4;4;rgb:04/00/ff\a"));
    EXPECT_TRUE(contains(t.output(), "\033]4;15;rgb:3c/00/ff\a"));
    EXPECT_EQ(colour_sets(t.output()), 15u);
    EXPECT_FALSE(contains(t.output(), "\033[?1049h"));
    EXPECT_TRUE(same_settings(t.settings_now(), t.settings_before()));
}

TEST(TerminalPty, LinuxConsoleGetsItsOwnPaletteSequences) {
    scratch_dir dir;
    std::vector<std::uint8_t> file = standard_palette_file;
    file[4 * 1 + 2] = 63;  // register 1: blue 63
    write_bytes(dir / "p.pal", file);
    fake_terminal_options options;
    options.term = "linux";
    options.cwd = dir.path();
    fake_terminal t({"p.pal", "/S"}, options);
    EXPECT_EQ(t.wait_exit(), 1);
    EXPECT_FALSE(contains(t.output(), "\033]4;"));                            // no OSC 4, not even a query
    EXPECT_EQ(t.output().find("\033]P40000ff"), t.output().rfind("\033]P"));  // register 1 is slot 4
    EXPECT_TRUE(same_settings(t.settings_now(), t.settings_before()));

    fake_terminal editor({}, options);
    editor.settle_until("\033[?25l");
    editor.type("+");
    EXPECT_TRUE(contains(editor.since_mark(), "48;2;4;0;0m"));  // mode 19 in 24-bit colour
    editor.type("q");
    EXPECT_EQ(editor.wait_exit(), 0);
    EXPECT_TRUE(contains(editor.output(), "\033[2J\033[H"));  // no alternate screen to leave
    EXPECT_FALSE(contains(editor.output(), "\033[?1049"));
}

TEST(TerminalPty, BreakAndSuspendRestoreTheTerminal) {
    fake_terminal t({});
    t.settle_until("\033[?1049h");
    t.since_mark();
    t.type("\x1a");  // Ctrl-Z: restored, and here, with no shell to stop it, straight back
    const std::string suspend = t.since_mark();
    EXPECT_LT(suspend.find("\033[?1049l"), suspend.find("\033[?1049h"));
    EXPECT_TRUE(contains(suspend, ";16;rgb:00/00/00"));  // the palette is defined again
    t.type("\x03");                                      // Ctrl-C: the break key
    EXPECT_EQ(t.wait_exit(), 128 + SIGINT);
    const std::string end = t.since_mark();
    EXPECT_TRUE(contains(end, ";16;" + fake_terminal::reported_color(16)));
    EXPECT_TRUE(contains(end, "\033[?1049l"));
    EXPECT_FALSE(contains(end, "Thanks"));  // no exit steps
    EXPECT_TRUE(same_settings(t.settings_now(), t.settings_before()));
}

TEST(TerminalPty, SignalsRestoreTheTerminalAndEndAsTheySay) {
    for (int sig : {SIGTERM, SIGQUIT, SIGHUP, SIGSEGV, SIGABRT}) {
        fake_terminal t({});
        t.settle_until("\033[?1049h");
        t.since_mark();
        t.send_signal(sig);
        EXPECT_EQ(t.wait_exit(), 128 + sig) << sig;
        const std::string end = t.since_mark();
        if (sig == SIGHUP) {
            EXPECT_EQ(end, "") << "nothing is written to a terminal that hung up";
        } else {
            EXPECT_TRUE(contains(end, ";16;" + fake_terminal::reported_color(16))) << sig;
            EXPECT_TRUE(contains(end, "\033[?1049l")) << sig;
            EXPECT_TRUE(same_settings(t.settings_now(), t.settings_before())) << sig;
        }
    }
}

TEST(TerminalPty, TheCursorShowsOnlyWhileANameIsTyped) {
    fake_terminal t({});
    t.settle_until("\033[?1049h");
    EXPECT_FALSE(contains(t.since_mark(), "\033[?25h"));
    t.type("s");
    const std::string prompt = t.since_mark();
    EXPECT_TRUE(contains(prompt, "\033[23;35H\033[?25h"));  // row 23, column 18
    t.type("ab");
    EXPECT_TRUE(contains(t.since_mark(), "\033[23;39H"));  // after the echoed name
    t.type("\x7f\x7f\r");
    EXPECT_TRUE(contains(t.since_mark(), "\033[?25l"));
    t.type("x");  // dismisses the message about the empty name
    t.type("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalPty, ResizeCentresTheViewOrAsksForMoreRoom) {
    fake_terminal t({});
    t.settle_until("\033[?1049h");
    t.resize(30, 100);
    const std::string larger = t.since_mark();
    EXPECT_TRUE(contains(larger, "\033[2J"));
    EXPECT_TRUE(contains(larger, "\033[3;11H"));  // view row 1, column 1 in the middle
    t.resize(20, 70);
    EXPECT_TRUE(contains(t.since_mark(), "at least 80 x 24"));
    t.resize(24, 80);
    const std::string back = t.since_mark();
    EXPECT_TRUE(contains(back, "\033[1;1H"));
    EXPECT_TRUE(contains(back, "T"));
    t.type("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalPty, WithoutASuitableTerminalTheHardwareMessageFollows) {
    fake_terminal_options small;
    small.rows = 23;
    fake_terminal t({}, small);
    EXPECT_EQ(t.wait_exit(), 1);
    EXPECT_TRUE(contains(t.output(), "You do not posess appropriate\r\nvideo hardware\r\nSorry"));
    EXPECT_FALSE(contains(t.output(), "\033[?1049h"));
    EXPECT_TRUE(same_settings(t.settings_now(), t.settings_before()));

    fake_terminal_options dumb;
    dumb.term = "dumb";
    fake_terminal d({}, dumb);
    EXPECT_EQ(d.wait_exit(), 1);
    EXPECT_EQ(d.output(), "You do not posess appropriate\r\nvideo hardware\r\nSorry");

    // No controlling terminal at all: the text goes to standard output as it is.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(TINCTOR, TINCTOR, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(text, "You do not posess appropriate\nvideo hardware\nSorry");
}
