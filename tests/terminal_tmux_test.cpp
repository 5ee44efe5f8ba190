// The real tinctor in tmux: what a user sees and the files a user gets.
#include <gtest/gtest.h>

#include "test_files.h"
#include "tmux_session.h"

namespace {

// Each character cell is two terminal columns; a word stands centred in its cells.
const std::string title = "TINCTOR";

class TerminalTmux : public ::testing::Test {
protected:
    // Runs tinctor from the shell, noting the terminal's settings before and after.
    void start(const std::string& arguments = "") {
        ++runs;
        t.run("stty -a > stty.before; " + std::string(TINCTOR) + " " + arguments +
              "; echo \"rc=$?\"; stty -a > stty.after; echo \"run \"" + std::to_string(runs) + "\" done\"");
    }
    // True when the last run has ended and its settings have been noted.
    bool finished() const { return t.wait_for("run " + std::to_string(runs) + " done"); }
    std::string row(int r) const {
        const auto lines = t.screen();
        return r <= static_cast<int>(lines.size()) ? lines[r - 1] : "";
    }
    bool sane() const {
        return finished() && read_text(dir / "stty.before") == read_text(dir / "stty.after");
    }
    scratch_dir dir;
    tmux_session t{dir.path()};
    int runs = 0;
};

}  // namespace

TEST_F(TerminalTmux, EditorScreenKeysAndQuit) {
    start();
    ASSERT_TRUE(t.wait_for(title));
    EXPECT_EQ(row(1).find(title), 25u);  // grid column 12 is terminal column 23, the word centred in 14
    EXPECT_EQ(row(3).find("STEP    =   1"), 54u);
    EXPECT_EQ(row(6).find(" R:>       0<     0       0"), 0u);
    EXPECT_EQ(row(21).find(" B:      15      3f      15"), 0u);

    t.send({"Right", "Up", "+"});  // entry 1's blue: 42 + 1
    ASSERT_TRUE(t.wait_for(" B:        0>    2b<"));
    t.send({"M-x", "M-x"});  // Alt+X is the minus key
    ASSERT_TRUE(t.wait_for(" B:        0>    29<"));
    t.send({"PageUp", "PageUp"});  // Page Up raises the step
    ASSERT_TRUE(t.wait_for("STEP    =   3"));
    t.send({"F10", "F10", "F10"});  // F10 lowers it, down to 1 and no further
    ASSERT_TRUE(t.wait_for("STEP    =   1"));
    // Page Down does nothing: its scan code 0x51 is Q's code, yet the editor is still
    // there to take the next key, and the values are as they were.
    const std::string values = row(21);
    t.send({"NPage", "i"});
    ASSERT_TRUE(t.wait_for("STEP    =   2"));
    EXPECT_EQ(row(21), values);
    t.send({"q"});
    ASSERT_TRUE(t.wait_for("rc=0"));
    EXPECT_TRUE(t.wait_for("Thanks for Using TINCTOR v1.0\nK.Oxnar\nrc=0"));
    EXPECT_TRUE(sane());
}

TEST_F(TerminalTmux, SavesThroughThePrompt) {
    start();
    ASSERT_TRUE(t.wait_for(title));
    t.send({"s"});
    ASSERT_TRUE(t.wait_for("Enter       FILENAME          :"));
    t.send({"-l", "std.pal"});
    t.send({"Enter"});
    ASSERT_TRUE(t.wait_gone("Enter"));
    t.send({"Home"});  // an MSC header
    ASSERT_TRUE(t.wait_for("Enter"));
    t.send({"-l", "msc.h"});
    t.send({"Enter"});
    ASSERT_TRUE(t.wait_gone("Enter"));
    t.send({"F8"});  // a Turbo C header
    ASSERT_TRUE(t.wait_for("Enter"));
    t.send({"-l", "tc.hx"});
    t.send({"BSpace", "Enter"});
    ASSERT_TRUE(t.wait_gone("Enter"));
    t.send({"s", "Enter"});  // Enter alone: the failure message, then any key
    ASSERT_TRUE(t.wait_for("Can     not     open      output        file.       HIT     ANY     KEY"));
    t.send({"x"});
    ASSERT_TRUE(t.wait_gone("Can     not"));
    t.send({"e"});
    ASSERT_TRUE(t.wait_for("rc=0"));
    EXPECT_EQ(read_bytes(dir / "std.pal"), standard_palette_file);
    EXPECT_EQ(read_text(dir / "msc.h").size(), 495u);
    EXPECT_EQ(read_text(dir / "tc.h").size(), 501u);
    EXPECT_TRUE(sane());
}

TEST_F(TerminalTmux, HelpAndPaletteLoader) {
    write_bytes(dir / "p.pal", standard_palette_file);
    start("/H");
    ASSERT_TRUE(t.wait_for("rc=0"));
    EXPECT_TRUE(t.wait_for("TINCTOR [PALETTE.EXT] [/S] [/R] [/H]"));
    EXPECT_TRUE(t.wait_for("<RIGHT>"));
    EXPECT_TRUE(sane());
    t.run("clear");
    start("./p.pal /S");
    ASSERT_TRUE(t.wait_for("rc=1"));
    EXPECT_TRUE(sane());
    start("./missing.pal /S");
    ASSERT_TRUE(t.wait_for("TINCTOR: Can not open ./missing.pal"));
    EXPECT_TRUE(sane());
}

TEST_F(TerminalTmux, ResizeRedrawsCentred) {
    start();
    ASSERT_TRUE(t.wait_for(title));
    t.resize(100, 31);
    ASSERT_TRUE(t.wait_for(std::string(10 + 25, ' ') + title));
    EXPECT_EQ(row(4).find(title), 35u);  // three rows down, ten columns right
    t.resize(60, 20);
    ASSERT_TRUE(t.wait_for("at least 80 x 24"));
    t.resize(80, 25);
    ASSERT_TRUE(t.wait_for(std::string(25, ' ') + title));  // not the notice's "TINCTOR needs
    EXPECT_EQ(row(1).find(title), 25u);
    t.send({"q"});
    ASSERT_TRUE(t.wait_for("rc=0"));
    EXPECT_TRUE(sane());
}

TEST_F(TerminalTmux, BreakKeyAndSuspension) {
    t.run("stty -a > stty.before");
    t.run(TINCTOR);
    ASSERT_TRUE(t.wait_for(title));
    t.send({"C-z"});
    ASSERT_TRUE(t.wait_for("Stopped"));
    EXPECT_TRUE(t.wait_gone(title));
    t.run("stty -a > stty.stopped; fg");
    ASSERT_TRUE(t.wait_for(title));
    EXPECT_EQ(read_text(dir / "stty.before"), read_text(dir / "stty.stopped"));
    t.send({"+"});
    ASSERT_TRUE(t.wait_for("R:>       1<"));
    t.send({"C-c"});
    ASSERT_TRUE(t.wait_gone(title));
    ++runs;
    t.run("echo \"rc=$?\"; stty -a > stty.after; echo \"run \"" + std::to_string(runs) + "\" done\"");
    ASSERT_TRUE(t.wait_for("rc=130")) << t.screen_text();
    EXPECT_FALSE(t.wait_for("Thanks", 0.2));  // the break skips the exit steps
    EXPECT_TRUE(sane());
}
