// The terminal key decoder: byte sequences to PC key codes, replies kept apart.
#include "platform/terminal/term_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The key codes the bytes give, with the wait for more bytes over at the end.
std::vector<int> keys_of(const std::string& bytes) {
    term_key_decoder d;
    std::vector<term_event> events;
    d.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), events);
    d.flush(events);
    std::vector<int> codes;
    for (const auto& e : events)
        if (e.kind == term_event::key)
            for (int i = 0; i < e.count; ++i) codes.push_back(e.codes[i]);
    return codes;
}

std::vector<int> extended(int scan) { return {0, scan}; }

}  // namespace

TEST(TermKeys, SequencesOfEveryTerminalBecomeScanCodes) {
    struct case_t {
        const char* bytes;
        std::vector<int> codes;
    };
    const case_t cases[] = {
        // arrows: CSI and SS3 (application cursor keys), with modifiers
        {"\033[A", extended(0x48)},
        {"\033[B", extended(0x50)},
        {"\033[C", extended(0x4D)},
        {"\033[D", extended(0x4B)},
        {"\033OA", extended(0x48)},
        {"\033OD", extended(0x4B)},
        {"\033[1;5A", extended(0x48)},
        {"\033[1;2D", extended(0x4B)},
        // Home and End: xterm, SS3, vt220, rxvt
        {"\033[H", extended(0x47)},
        {"\033OH", extended(0x47)},
        {"\033[1~", extended(0x47)},
        {"\033[7~", extended(0x47)},
        {"\033[F", extended(0x4F)},
        {"\033OF", extended(0x4F)},
        {"\033[4~", extended(0x4F)},
        {"\033[8~", extended(0x4F)},
        {"\033[1;5H", extended(0x47)},
        // Insert, Delete, Page Up and Down, with modifiers
        {"\033[2~", extended(0x52)},
        {"\033[3~", extended(0x53)},
        {"\033[5~", extended(0x49)},
        {"\033[6~", extended(0x51)},
        {"\033[3;5~", extended(0x53)},
        {"\033[6;2~", extended(0x51)},
        // F1-F4: xterm SS3, modified CSI, vt220 tilde, Linux console
        {"\033OP", extended(0x3B)},
        {"\033OS", extended(0x3E)},
        {"\033[1;2P", extended(0x3B)},
        {"\033[11~", extended(0x3B)},
        {"\033[14~", extended(0x3E)},
        {"\033[[A", extended(0x3B)},
        {"\033[[E", extended(0x3F)},
        // F5-F12
        {"\033[15~", extended(0x3F)},
        {"\033[17~", extended(0x40)},
        {"\033[19~", extended(0x42)},
        {"\033[21~", extended(0x44)},
        {"\033[23~", extended(0x85)},
        {"\033[24~", extended(0x86)},
        {"\033[24;5~", extended(0x86)},
        // Alt+letter, either case
        {"\033x", extended(0x2D)},
        {"\033X", extended(0x2D)},
        {"\033a", extended(0x1E)},
        {"\033P", extended(0x19)},
        // plain keys
        {"+", {'+'}},
        {"\r", {0x0D}},
        {"\t", {0x09}},
        {"\x7f", {0x08}},
        {"\x08", {0x08}},
        {"\033", {0x1B}},
        {"\033\033", {0x1B, 0x1B}},
        {"\033[A+q", {0, 0x48, '+', 'q'}},
        {"\303\251", {0xC3, 0xA9}},  // UTF-8 passes through as bytes
        {"\0331", {0x1B, '1'}},      // Esc and a key that has no Alt form
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys_of(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
}

TEST(TermKeys, RepliesAndUnknownSequencesNeverBecomeKeys) {
    const char* const swallowed[] = {
        "\033[?62;22c",                   // DA1
        "\033[12;40R",                    // cursor position report
        "\033]4;1;rgb:cdcd/0000/0000\a",  // OSC 4 replies, BEL or ST
        "\033]4;1;rgb:cd/00/00\033\\",
        "\033]10;rgb:ffff/ffff/ffff\033\\",  // other OSC replies
        "\033[200~",                         // unknown tilde key
        "\033[<0;10;5M",                     // a mouse report
        "\033[99X",                          // unknown final byte
        "\033[>1;2m",                        // private forms
    };
    for (const char* bytes : swallowed) EXPECT_EQ(keys_of(bytes), std::vector<int>{}) << bytes;
    EXPECT_EQ(keys_of(std::string("a\033[?1;2cb")), (std::vector<int>{'a', 'b'}));
}

TEST(TermKeys, PaletteRepliesAreParsed) {
    struct case_t {
        const char* osc;
        bool ok;
        int index;
        vga_rgb color;
    };
    const case_t cases[] = {
        {"4;1;rgb:cdcd/0000/0000", true, 1, {51, 0, 0}},
        {"4;255;rgb:ff/80/00", true, 255, {63, 32, 0}},
        {"4;3;rgb:f/8/0", true, 3, {63, 34, 0}},
        {"4;3;rgb:fff/000/800", true, 3, {63, 0, 32}},
        {"4;rgb:ffff/ffff/ffff", true, -1, {63, 63, 63}},  // tmux 3.3 names no index
        {"4;1;rgb:fffff/0/0", false, 0, {}},
        {"4;1;rgb:ff/00", false, 0, {}},
        {"4;256;rgb:ff/00/00", false, 0, {}},
        {"4;1;?", false, 0, {}},
        {"10;rgb:ff/ff/ff", false, 0, {}},
    };
    for (const auto& c : cases) {
        int index = 0;
        vga_rgb color{};
        EXPECT_EQ(term_parse_palette_reply(c.osc, index, color), c.ok) << c.osc;
        if (!c.ok) continue;
        EXPECT_EQ(index, c.index) << c.osc;
        EXPECT_EQ(color, c.color) << c.osc;
    }
}

TEST(TermKeys, ASequenceSplitAcrossReadsIsDecodedWhole) {
    term_key_decoder d;
    std::vector<term_event> events;
    const std::string part1 = "\033[2", part2 = "4~";
    d.feed(reinterpret_cast<const std::uint8_t*>(part1.data()), part1.size(), events);
    EXPECT_TRUE(events.empty());
    EXPECT_GT(d.pending_timeout_ms(), 0);
    d.feed(reinterpret_cast<const std::uint8_t*>(part2.data()), part2.size(), events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].codes[1], 0x86);
    EXPECT_EQ(d.pending_timeout_ms(), -1);
    // A lone Esc waits a short while, then is the Esc key.
    d.feed(reinterpret_cast<const std::uint8_t*>("\033"), 1, events);
    EXPECT_GE(d.pending_timeout_ms(), 30);
    EXPECT_LE(d.pending_timeout_ms(), 50);
}
