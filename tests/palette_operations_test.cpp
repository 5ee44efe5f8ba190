// tinctor-palette's palette operations run as a subprocess: each against the
// palette the test expects, options in any order, and bad operands refused before
// anything is written.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "palette_run.h"

namespace {

using six_bit_palette = std::array<rgb, 16>;

// Sixteen colours that differ in every component, so that any misplaced register shows.
six_bit_palette distinct_palette() {
    six_bit_palette p{};
    for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(i)] = {i, 20 + 2 * i, 63 - 3 * i};
    return p;
}

std::vector<std::uint8_t> dac_bytes(const six_bit_palette& p) {
    std::vector<std::uint8_t> bytes;
    for (const rgb& c : p)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c.red), static_cast<std::uint8_t>(c.green),
                                   static_cast<std::uint8_t>(c.blue)});
    return bytes;
}

// The palette in a DAC dump written by tinctor-palette; black everywhere if it is not one.
six_bit_palette read_dac(const std::string& path) {
    const auto bytes = read_bytes(path);
    six_bit_palette p{};
    if (bytes.size() != 48) return p;
    for (std::size_t i = 0; i < 16; ++i) p[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    return p;
}

// The palette whose register i holds the input's register from[i].
six_bit_palette permuted(const six_bit_palette& in, const std::array<int, 16>& from) {
    six_bit_palette out{};
    for (std::size_t i = 0; i < 16; ++i) out[i] = in[static_cast<std::size_t>(from[i])];
    return out;
}

constexpr std::array<int, 16> identity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

TEST(PaletteOperations, SwapCopyReverseAndSetMoveExactlyTheirRegisters) {
    struct case_row {
        std::vector<std::string> args;  // before INPUT OUTPUT, options among them
        std::array<int, 16> from;       // the input register each output register holds
    };
    const case_row cases[] = {
        {{"swap", "0", "15"}, {15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0}},
        {{"swap", "4", "1"}, {0, 4, 2, 3, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{"swap", "7", "7"}, identity},
        {{"copy", "15", "0"}, {15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{"copy", "0", "15"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0}},
        {{"copy", "9", "9"}, identity},
        {{"reverse", "0", "15"}, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {{"reverse", "2", "5"}, {0, 1, 5, 4, 3, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{"reverse", "14", "10"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 13, 12, 11, 10, 15}},
        {{"reverse", "6", "6"}, identity},
        // GNU order: options before, between and after the operands.
        {{"swap", "--from", "dac", "0", "15"}, {15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0}},
        {{"copy", "3", "-f", "dac", "2"}, {0, 1, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    scratch_dir dir;
    const six_bit_palette input = distinct_palette();
    write_bytes(dir / "in.dac", dac_bytes(input));
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"in.dac", "out.dac", "--to=dac"});
        const palette_run r = run_palette(args, "", dir.path());
        ASSERT_EQ(r.exit_code, 0) << args[0] << " " << args[1] << ": " << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_dac(dir / "out.dac"), permuted(input, c.from)) << args[0] << " " << args[1];
    }
}

TEST(PaletteOperations, SetTakesTheEditorsHexadecimalSixBitValues) {
    struct case_row {
        std::vector<std::string> operands;
        int reg;
        rgb color;
    };
    const case_row cases[] = {
        {{"0", "3f", "3F", "0"}, 0, {63, 63, 0}},
        {{"15", "2e", "a", "00"}, 15, {46, 10, 0}},
        {{"8", "1", "3A", "3f"}, 8, {1, 58, 63}},
    };
    scratch_dir dir;
    const six_bit_palette input = distinct_palette();
    write_bytes(dir / "in.dac", dac_bytes(input));
    for (const auto& c : cases) {
        std::vector<std::string> args = {"set"};
        args.insert(args.end(), c.operands.begin(), c.operands.end());
        args.insert(args.end(), {"in.dac", "out.hex"});
        const palette_run r = run_palette(args, "", dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // Through another format and back: the value is written as a colour, not as text.
        ASSERT_EQ(run_palette({"convert", "out.hex", "out.dac"}, "", dir.path()).exit_code, 0);
        six_bit_palette expected = input;
        expected[static_cast<std::size_t>(c.reg)] = c.color;
        EXPECT_EQ(read_dac(dir / "out.dac"), expected) << c.operands[1];
    }
}

// A bad register, value or count of operands is bad usage (2) and an unreadable
// input bad input (1); either way the output is not touched and nothing is added.
TEST(PaletteOperations, BadOperandsWriteNothing) {
    struct case_row {
        std::vector<std::string> args;  // before INPUT OUTPUT
        int exit_code;
        std::string message;
    };
    const case_row cases[] = {
        {{"swap", "0", "16"}, 2, "B must be a register from 0 to 15, not '16'"},
        {{"swap", "-1", "3"}, 2, "invalid option -- '1'"},
        {{"copy", "x", "3"}, 2, "FROM must be a register from 0 to 15, not 'x'"},
        {{"copy", "3", "0x3"}, 2, "TO must be a register from 0 to 15, not '0x3'"},
        {{"reverse", "1.0", "3"}, 2, "FIRST must be a register from 0 to 15, not '1.0'"},
        {{"reverse", "2", ""}, 2, "LAST must be a register from 0 to 15, not ''"},
        {{"set", "16", "0", "0", "0"}, 2, "REG must be a register from 0 to 15, not '16'"},
        {{"set", "1", "40", "0", "0"}, 2, "RR must be a six-bit value in hexadecimal, 0 to 3f, not '40'"},
        {{"set", "1", "0", "g", "0"}, 2, "GG must be a six-bit value in hexadecimal, 0 to 3f, not 'g'"},
        {{"set", "1", "0", "0", "003"}, 2, "BB must be a six-bit value in hexadecimal, 0 to 3f, not '003'"},
        {{"set", "1", "0", "0", "\033[2J"}, 2, "not '?[2J'"},
        {{"swap", "1"}, 2, "swap takes A B INPUT OUTPUT"},
        {{"set", "1", "2", "3", "4", "5"}, 2, "set takes REG RR GG BB INPUT OUTPUT"},
        {{"swap", "--space", "rgb", "1", "2"}, 2, "unrecognized option '--space'"},
        {{"swap", "1", "2", "missing.dac"}, 1, "cannot read missing.dac: No such file or directory"},
    };
    scratch_dir dir;
    write_bytes(dir / "in.dac", dac_bytes(distinct_palette()));
    write_bytes(dir / "keep.dac", {'o', 'l', 'd'});
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        if (args.back() != "missing.dac") args.push_back("in.dac");
        args.push_back("keep.dac");
        const palette_run r = run_palette(args, "", dir.path());
        EXPECT_EQ(r.exit_code, c.exit_code) << c.message << ": " << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        EXPECT_FALSE(contains(r.err, "\033")) << c.message;
        EXPECT_EQ(read_text(dir / "keep.dac"), "old") << c.message;
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.dac", "keep.dac"}));
}
