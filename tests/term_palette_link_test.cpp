// The colour query's bookkeeping and the palette link's sequences.
#include "platform/terminal/term_palette_link.h"

#include <gtest/gtest.h>

#include "platform/terminal/term_color_query.h"
#include "platform/vga/vga_palette.h"

namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

term_event reply(int index, const std::string& reported) {
    term_event e;
    e.kind = term_event::palette_reply;
    e.index = index;
    e.reported = reported;
    return e;
}

vga_device::palette standard_registers() {
    vga_device::palette p{};
    for (int i = 0; i < 16; ++i) p[i] = vga_standard_colors[i];
    return p;
}

}  // namespace

TEST(TermRestoreSpec, TwoDigitsOnlyWhereExact) {
    const std::pair<std::string, std::string> cases[] = {
        {"rgb:1010/7070/efef", "rgb:10/70/ef"},  // four digits that repeat their two: exact
        {"rgb:00/5f/d7", "rgb:00/5f/d7"},
        {"rgb:1234/5678/9abc", "rgb:1234/5678/9abc"},  // not exact in two: given back as reported
        {"rgb:f/f/f", "rgb:f/f/f"},
        {"#ff0000", "#ff0000"},
    };
    for (const auto& [reported, color_text] : cases)
        EXPECT_EQ(term_restore_spec(reported), color_text) << reported;
}

TEST(TermColorQuery, AsksOnceAndTakesAnswersInOrder) {
    term_color_query q;
    std::bitset<vga_registers> wanted;
    for (int i = 16; i < 20; ++i) wanted.set(i);
    std::string out;
    q.ask(out, wanted, 100);
    EXPECT_EQ(out, "\033]4;16;?\a\033]4;17;?\a\033]4;18;?\a\033]4;19;?\a\033[c");
    EXPECT_TRUE(q.waiting());
    std::string again;
    q.ask(again, wanted, 200);
    EXPECT_EQ(again, "");  // nothing is asked twice
    EXPECT_EQ(q.asked_at_ms(), 100);

    q.take(reply(17, "rgb:11/22/33"));
    q.take(reply(-1, "rgb:44/55/66"));  // no index, as tmux gives them: the next one asked
    EXPECT_TRUE(q.entry(17).known);
    EXPECT_EQ(q.entry(18).reported, "rgb:44/55/66");
    EXPECT_FALSE(q.all_known(wanted));
    term_event da;
    da.kind = term_event::device_attributes;
    q.take(da);
    EXPECT_FALSE(q.waiting());
    EXPECT_TRUE(q.attributes_seen());
}

TEST(TermPaletteLink, TextRegistersAreTheAnsiColours) {
    term_palette_link link;
    vga_device::palette p = standard_registers();
    std::string out;
    link.append_text_registers(out, p);
    // Nothing known of the terminal: all 16, register 1 (VGA blue) as ANSI 4.
    EXPECT_EQ(count_of(out, "\033]4;"), 16u);
    EXPECT_NE(out.find("\033]4;4;rgb:00/00/aa\a"), std::string::npos);
    EXPECT_NE(out.find("\033]4;1;rgb:aa/00/00\a"), std::string::npos);
    // Then only what changed.
    p[9] = {63, 0, 0};
    out.clear();
    link.append_text_registers(out, p);
    EXPECT_EQ(out, "\033]4;12;rgb:ff/00/00\a");
}

TEST(TermPaletteLink, EachTerminalGetsItsOwnForm) {
    vga_device::palette p = standard_registers();
    std::string linux_out, screen_out;
    term_palette_link(term_kind::linux_console).append_text_registers(linux_out, p);
    term_palette_link(term_kind::gnu_screen).append_text_registers(screen_out, p);
    EXPECT_EQ(count_of(linux_out, "\033]P"), 16u);
    EXPECT_NE(linux_out.find("\033]P40000aa"), std::string::npos);
    // Through GNU screen to the terminal it runs in: each sequence in a DCS string.
    EXPECT_EQ(count_of(screen_out, "\033P\033]4;"), 16u);
    EXPECT_NE(screen_out.find("\033P\033]4;4;rgb:00/00/aa\a\033\\"), std::string::npos);
    term_color_query q;
    std::bitset<vga_registers> one;
    one.set(1);
    std::string query;
    q.ask(query, one, 0, true);
    EXPECT_EQ(query, "\033P\033]4;1;?\a\033\\\033[c");  // screen answers DA1 itself
}

TEST(TermPaletteLink, BorrowedEntriesGoBackOneASequence) {
    term_color_query q;
    std::bitset<vga_registers> entries;
    entries.set(16);
    entries.set(17);
    std::string asked;
    q.ask(asked, entries, 0);
    q.take(reply(16, "rgb:0000/0000/5f5f"));
    std::string out;
    term_palette_link().append_entry_restore(out, entries, q);
    // A reported colour is set back; one never reported is reset to the terminal's own.
    EXPECT_EQ(out, "\033]4;16;rgb:00/00/5f\a\033]104;17\a");
}
