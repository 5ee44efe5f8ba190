// Names and file content as a terminal shows them: every byte that could act, visible.
#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(VisibleText, EveryByteThatCouldActIsWrittenVisibly) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"NOFILE.PAL", "NOFILE.PAL"},
        {"./x\x1b]2;owned\x07.pal", "./x\\x1b]2;owned\\x07.pal"},  // a window title
        {"a\nb\tc\rd", "a\\x0ab\\x09c\\x0dd"},                     // no line of its own
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"twice \\x1b", "twice \\x1b"},  // what was made visible once stays so
        {"\xc3\xa9t\xc3\xa9 \xe2\x96\x84 \xf0\x9f\x8e\xa8",
         "\xc3\xa9t\xc3\xa9 \xe2\x96\x84 \xf0\x9f\x8e\xa8"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\xc2\\x9b2J"},               // C1 control in UTF-8
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},  // the first printable character after C1
        {"raw\x9b"
         "2J",
         "raw\\x9b2J"},                             // C1 control as a byte
        {"bad\xc3", "bad\\xc3"},                    // cut short
        {"over\xc0\xaf", "over\\xc0\\xaf"},         // overlong
        {"sur\xed\xa0\x80", "sur\\xed\\xa0\\x80"},  // a surrogate
        {"big\xf4\x90\x80\x80", "big\\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(visible_text(c.text), c.shown) << c.shown;
    // Whole messages keep their line ends and tabs.
    EXPECT_EQ(visible_lines("one \x1b[2J\n\ttwo\x07\n"), "one \\x1b[2J\n\ttwo\\x07\n");
}

TEST(VisibleText, OnlyATerminalGetsTheVisibleForm) {
    const std::string hostile = "x\x1b[2J";
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    EXPECT_EQ(text_for(pipe_fds[1], hostile), hostile);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}
