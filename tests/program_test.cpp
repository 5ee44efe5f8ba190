// The whole program on the scripted front end: screen, keys, command line, exits, saves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "program_run.h"
#include "test_files.h"

namespace {

std::string pad(std::string line, std::size_t width) {
    line.resize(width, ' ');
    return line;
}

// Where the markers stand: (row, column) of '>' and of '<'.
std::vector<std::pair<int, int>> markers(const program_result& r, char marker) {
    std::vector<std::pair<int, int>> at;
    for (int row = 1; row <= static_cast<int>(r.screen.size()); ++row)
        for (int column = 1; column <= 40; ++column)
            if (r.screen[row - 1][column - 1] == marker) at.push_back({row, column});
    return at;
}

std::vector<rgb> first_16(const std::vector<rgb>& registers) {
    return {registers.begin(), registers.begin() + std::min<std::size_t>(16, registers.size())};
}

const std::vector<rgb> standard_16(standard_colors.begin(), standard_colors.end());

std::vector<rgb> custom_registers() {
    std::vector<rgb> c;
    for (int i = 0; i < 16; ++i) c.push_back({i, 2 * i, 63 - i});
    return c;
}

}  // namespace

TEST(StartUp, ScreenMatchesTheMapCellForCell) {
    const program_result r = run_program("q", {});
    ASSERT_EQ(r.exit_code, 0);
    const std::vector<std::string> expected = {
        "           TINCTOR",
        "",
        "                          STEP = 1",
        "",
        "",
        "R:>  0<  0   0   0  2a  2a  2a  2a",
        "G:   0   0  2a  2a   0   0  15  2a",
        "B:   0  2a   0  2a   0  2a   0  2a",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "R:  15  15  15  15  3f  3f  3f  3f",
        "G:  15  15  3f  3f  15  15  3f  3f",
        "B:  15  3f  15  3f  15  3f  15  3f",
        "",
        "",
        "",
        "",
    };
    ASSERT_EQ(r.screen.size(), 25u);
    for (std::size_t i = 0; i < 25; ++i) EXPECT_EQ(r.screen[i], pad(expected[i], 40)) << "row " << i + 1;

    // Swatches: 28 x 31 pixels in each entry's colour, black between them.
    ASSERT_FALSE(r.png_rgb.empty());
    auto eight_bits = [](rgb c) {
        auto s = [](int v) { return (v << 2) | (v >> 4); };
        return rgb{s(c.red), s(c.green), s(c.blue)};
    };
    for (int e = 0; e < 16; ++e) {
        const int x = 27 + 32 * (e % 8);
        const int y = e < 8 ? 70 : 108;
        const rgb want = eight_bits(standard_colors[e]);
        for (auto [px, py] : {std::pair{x, y}, {x + 27, y + 30}, {x + 13, y + 15}})
            EXPECT_EQ(r.pixel(px, py), want) << "entry " << e;
        EXPECT_EQ(r.pixel(x - 1, y), (rgb{0, 0, 0}));
        EXPECT_EQ(r.pixel(x + 28, y), (rgb{0, 0, 0}));
        EXPECT_EQ(r.pixel(x, y + 31), (rgb{0, 0, 0}));
    }
    // The title's pixels are label_color, 60 60 60.
    bool lit = false;
    for (int x = 88; x < 144; ++x)
        for (int y = 0; y < 8; ++y) lit |= r.pixel(x, y) == eight_bits({60, 60, 60});
    EXPECT_TRUE(lit);
    EXPECT_EQ(r.registers_mode19[1], (rgb{60, 60, 60}));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.registers_mode19[16 + i], standard_colors[i]);
}

TEST(EditKeys, ValuesWrapAndStepsStopAtTheirLimits) {
    struct case_t {
        const char* keys;
        int row, column;
        const char* shown;  // the cells at row, column
    };
    const case_t cases[] = {
        {"+", 6, 4, "  1"},                                 // entry 0 red 0 -> 1
        {"<left>+", 19, 32, "  0"},                         // 63 + 1 wraps to 0
        {"<left>---iiiiiiiiiiiiii+", 19, 32, "  b"},        // 60 + 15 = 11
        {"-", 6, 4, " 3f"},                                 // 0 - 1 gives 63
        {"+++++iiii-", 6, 4, "  0"},                        // 5 - 5 = 0
        {"++iiii-", 6, 4, " 3b"},                           // 2 - 5 gives 59, not 61
        {"++<pgup><pgup><pgup><pgup><0x2d>", 6, 4, " 3b"},  // Page Up raises the step, raw 0x2d lowers
        {"=", 6, 4, "  0"},                                 // = is not +
        {"IIIIIIIIIIIIIIIIIIII", 3, 27, "STEP = f "},       // stops at 15
        {"iiiiiiiiiddddddddddddddd", 3, 27, "STEP = 1 "},   // stops at 1
        {"iiiiiiiii", 3, 27, "STEP = a "},
        {"i<f10><f10>", 3, 27, "STEP = 1 "},  // F10 lowers the step
        {"<alt-x>", 6, 4, " 3f"},             // Alt+X is the minus key
        {"<down><down>+", 8, 4, "  1"},       // blue of entry 0
        {"<right>+", 6, 8, "  1"},
        {"<pgdn>+", 6, 4, "  1"},  // Page Down does nothing, the program goes on
    };
    for (const auto& c : cases) {
        const program_result r = run_program(c.keys, {});
        EXPECT_EQ(r.exit_code, 130) << c.keys;  // the script ends as the break key
        EXPECT_EQ(r.at(c.row, c.column, static_cast<int>(std::string(c.shown).size())), c.shown) << c.keys;
    }
}

TEST(EditKeys, FourteenMinusFifteenGivesFortyNine) {
    // Step 1 up to 14, then step 15 and -.
    const program_result r = run_program(std::string(14, '+') + std::string(14, 'i') + "-", {});
    EXPECT_EQ(r.at(6, 4, 3), " 31");
    EXPECT_EQ(r.registers[16], (rgb{49, 0, 0}));
}

TEST(EditKeys, MarkersMoveAcrossComponentsEntriesAndBlocks) {
    struct case_t {
        const char* keys;
        int row, gt_column;  // where '>' stands; '<' is four columns right
    };
    const case_t cases[] = {
        {"", 6, 3},
        {"<up>", 8, 3},  // up from red selects blue
        {"<down>", 7, 3},
        {"<down><down><down>", 6, 3},  // down from blue selects red
        {"<left>", 19, 31},            // left from 0 selects 15
        {"<left><right>", 6, 3},       // right from 15 selects 0
        {"<right>", 6, 7},
        {"<right><left>", 6, 3},
        {"mmmmmmm", 6, 31},    // entry 7
        {"mmmmmmmm", 19, 3},   // right from 7 selects 8
        {"mmmmmmmmk", 6, 31},  // left from 8 selects 7
        {"hp", 6, 3},          // h and p are up and down
        {"H", 8, 3},
        {"P<down>", 8, 3},
        {"K", 19, 31},
        {"M<up>", 8, 7},
    };
    for (const auto& c : cases) {
        const program_result r = run_program(c.keys, {});
        EXPECT_EQ(markers(r, '>'), (std::vector<std::pair<int, int>>{{c.row, c.gt_column}})) << c.keys;
        EXPECT_EQ(markers(r, '<'), (std::vector<std::pair<int, int>>{{c.row, c.gt_column + 4}})) << c.keys;
    }
    // The shared marker column ends up with the new marker.
    const program_result right = run_program("<right>", {});
    EXPECT_EQ(right.at(6, 3, 9), "   0>  0<");
    const program_result back = run_program("<right><left>", {});
    EXPECT_EQ(back.at(6, 3, 9), ">  0<  0 ");
}

TEST(EditKeys, EachKeyRedrawsOnlyWhatItChanges) {
    const program_result r = run_program("+<right><up>i-d<f8>", {});
    ASSERT_GE(r.keys.size(), 9u);
    auto expect = [&](std::size_t i, unsigned code, long cells, long registers) {
        EXPECT_EQ(r.keys[i].code, code) << i;
        EXPECT_EQ(r.keys[i].cells, cells) << i;
        EXPECT_EQ(r.keys[i].pixels, 0) << i;
        EXPECT_EQ(r.keys[i].registers, registers) << i;
    };
    expect(0, '+', 9, 1);  // three value fields, one register
    expect(1, 0, 0, 0);
    expect(2, 0x4D, 4, 0);  // a move: four marker cells
    expect(3, 0, 0, 0);
    expect(4, 0x48, 4, 0);
    expect(5, 'i', 9, 0);  // the step text
    expect(6, '-', 9, 1);
    expect(7, 'd', 9, 0);
    for (const auto& k : r.keys) EXPECT_EQ(k.pixels, 0);  // no key fills a rectangle
}

TEST(CommandLine, HelpIsWrittenByteForByte) {
    const std::string help =
        "\n\tTINCTOR [PALETTE.EXT] [/S] [/R] [/H]\n"
        "\tWhere palette load can be specified by including file name.\n"
        "\tNote: TINCTOR does not expect to find any specific extension.\n\n"
        "Options:/S = load palette from file specified,to set it and exit\n"
        "\t/R = read palette from palette registers, \n"
        "\t     When option /R is used no other arguments are expected.\n"
        "\t/H = Display this screen.\n\n"
        "Keys:\tS ..\tSave palette, Internal format.\n"
        "\tG ..\tSave palette, MSC format.\n"
        "\tB ..\tSave palette, Turbo C format.\n"
        "\tQ ..\tExit stright away. ( No save )\n"
        "\tE ..\tExit and set palette.\n"
        "\tI ..\tIncrease step.\n"
        "\tD ..\tDecrease step.\n"
        "\t<-> ..\tDecrease current value by step.\n"
        "\t<+> ..\tIncrease current value by step.\n"
        "\t<UP> ..\tNext component of this color.\n"
        "\t<DOWN>\tPrevious component of this color.\n"
        "\t<LEFT>\tNext color to the left.\n"
        "\t<RIGHT>\tNext color to the right.\n";
    for (const char* option : {"/H", "/Hello"}) {
        const program_result r = run_program("", {option});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, help);
        EXPECT_TRUE(r.registers_mode19.empty());
    }
}

TEST(CommandLine, OptionsAndFilesApplyLeftToRight) {
    scratch_dir dir;
    std::vector<std::uint8_t> file;
    for (int i = 0; i < 16; ++i) file.insert(file.end(), {static_cast<std::uint8_t>(63 - i), 1, 2, 0});
    write_bytes(dir / "p.pal", file);
    std::vector<rgb> in_file;
    for (int i = 0; i < 16; ++i) in_file.push_back({63 - i, 1, 2});
    std::vector<rgb> custom_black0 = custom_registers();
    custom_black0[0] = {0, 0, 0};
    std::vector<rgb> file_black0 = in_file;
    file_black0[0] = {0, 0, 0};

    struct case_t {
        std::vector<std::string> args;
        int exit_code;
        std::vector<rgb> left;  // registers 0-15 at exit
        std::string out;
    };
    const std::string nofile = "TINCTOR: Can not open NOFILE.PAL\n";
    const case_t cases[] = {
        {{"/S"}, 1, custom_registers(), ""},
        {{"/SET"}, 1, custom_registers(), ""},
        {{"./p.pal", "/S"}, 1, in_file, ""},
        {{"/S", "./p.pal"}, 1, custom_registers(), ""},
        {{"/R", "/S"}, 1, custom_black0, ""},
        {{"/R", "./p.pal", "/S"}, 1, in_file, ""},
        {{"./p.pal", "/R", "/S"}, 1, file_black0, ""},
        {{"NOFILE.PAL", "/S"}, 1, custom_registers(), nofile},
        {{"./p.pal", "/H"}, 0, in_file, ""},                         // the help follows the loaded file
        {{"/h", "/s", "/x", "/", "/S"}, 1, custom_registers(), ""},  // ignored
        {{"-S", "/S"}, 1, custom_registers(), "TINCTOR: Can not open -S\n"},  // a file name
    };
    for (const auto& c : cases) {
        run_options options;
        options.registers = custom_registers();
        options.cwd = dir.path();
        const program_result r = run_program("q", c.args, options);
        std::string args;
        for (const auto& a : c.args) args += a + " ";
        EXPECT_EQ(r.exit_code, c.exit_code) << args;
        EXPECT_EQ(first_16(r.registers), c.left) << args;
        if (c.exit_code == 0)
            EXPECT_EQ(r.out.substr(0, 2), "\n\t") << args;
        else
            EXPECT_EQ(r.out, c.out) << args;
        EXPECT_TRUE(r.registers_mode19.empty()) << args;
    }
}

TEST(CommandLine, StartingPaletteComesFromTheDisplay) {
    scratch_dir dir;
    std::vector<std::uint8_t> file;
    for (int i = 0; i < 16; ++i)
        file.insert(file.end(), {static_cast<std::uint8_t>(20 + i), 0x0D, 0x0A, 0x3F, 0});
    write_bytes(dir / "p.pal", file);
    run_options options;
    options.registers = custom_registers();
    options.cwd = dir.path();

    // /R: the editor shows the registers, entry 0 in its colour although register 0 is black.
    program_result r = run_program("e", {"/R"}, options);
    EXPECT_EQ(r.registers_mode19[16], custom_registers()[0]);
    EXPECT_EQ(r.at(6, 4, 3), "  0");
    EXPECT_EQ(r.at(8, 8, 3), " 3e");
    EXPECT_EQ(first_16(r.registers), custom_registers());  // E sets what the editor held

    // file then /R: entry 0 keeps the file's colour.
    r = run_program("q", {"p.pal", "/R"}, options);
    EXPECT_EQ(r.registers_mode19[16], (rgb{20, 10, 63}));
    EXPECT_EQ(r.at(7, 4, 3), "  a");
    EXPECT_EQ(r.registers_mode19[31], (rgb{35, 10, 63}));
    EXPECT_EQ(r.registers[0], (rgb{0, 0, 0}));  // Q: the standard colours

    // A file that cannot be opened: the message, then the colours the display had.
    r = run_program("q", {"NOFILE.PAL"}, options);
    EXPECT_EQ(r.out, "TINCTOR: Can not open NOFILE.PAL\n");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.registers_mode19[16 + i], custom_registers()[i]);

    // No arguments: the standard colours whatever the display held.
    r = run_program("q", {}, options);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.registers_mode19[16 + i], standard_colors[i]);
}

TEST(CommandLine, DirectoriesAndFifosAreNotPaletteFiles) {
    scratch_dir dir;
    ::mkdir((dir / "d").c_str(), 0700);
    ::mkfifo((dir / "f").c_str(), 0600);
    run_options options;
    options.cwd = dir.path();
    const program_result r = run_program("q", {"d", "f"}, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "TINCTOR: Can not open d\nTINCTOR: Can not open f\n");
}

TEST(Exits, QAndELeaveTheirRegistersAndTheFarewell) {
    run_options options;
    options.registers = custom_registers();
    for (const char* key : {"q", "Q", "e", "E"}) {
        const program_result r = run_program(std::string("<right>++") + key, {}, options);
        EXPECT_EQ(r.exit_code, 0) << key;
        EXPECT_EQ(r.text[0], pad("Thanks for Using TINCTOR v1.0", 80)) << key;
        EXPECT_EQ(r.text[1], pad("K.Oxnar", 80)) << key;
        std::vector<rgb> expected = standard_16;
        if (key[0] == 'e' || key[0] == 'E') expected[1] = {2, 0, 42};
        EXPECT_EQ(first_16(r.registers), expected) << key;
        EXPECT_EQ(r.registers_mode19[17], (rgb{2, 0, 42})) << key;
    }
    // An extended key read whole never ends the program: F1..F12 and the rest do nothing here.
    const program_result r = run_program("<f1><f2><f3><f4><f5><f6><f7><f9><f11><f12><end><ins><pgdn>", {});
    EXPECT_EQ(r.exit_code, 130);
}

TEST(Exits, DisplayWithoutMode19GivesTheHardwareMessage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/R"}}) {
        run_options options;
        options.no_mode_19 = true;
        const program_result r = run_program("q", args, options);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.text[0], pad("You do not posess appropriate", 80));
        EXPECT_EQ(r.text[1], pad("video hardware", 80));
        EXPECT_EQ(r.text[2], pad("Sorry", 80));
        EXPECT_EQ(r.text[3], pad("", 80));
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.keys.empty());
    }
}

TEST(Saving, FilesThroughThePrompt) {
    scratch_dir dir;
    run_options options;
    options.cwd = dir.path();
    program_result r =
        run_program("Sone.pal<enter>gtwo.h<enter><del>three.pal<enter><f8>four.h<enter>q", {}, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_bytes(dir / "one.pal"), standard_palette_file);
    EXPECT_EQ(read_bytes(dir / "three.pal"), standard_palette_file);
    EXPECT_EQ(read_text(dir / "two.h").size(), 495u);
    EXPECT_EQ(read_text(dir / "four.h").size(), 501u);
    EXPECT_EQ(r.at(23, 1, 40), std::string(40, ' '));

    // An existing file is replaced without a question, with the edited colours.
    r = run_program("+sone.pal<enter>q", {}, options);
    EXPECT_EQ(read_bytes(dir / "one.pal")[0], 1);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"four.h", "one.pal", "three.pal", "two.h"}));
}

TEST(Saving, TheFailureMessageTakesOneKeyCode) {
    scratch_dir dir;
    run_options options;
    options.cwd = dir.path();
    // Enter alone: the message; any key dismisses it and the editor goes on.
    program_result r = run_program("S<enter>x+", {}, options);
    EXPECT_EQ(r.exit_code, 130);
    EXPECT_EQ(r.at(23, 1, 40), std::string(40, ' '));
    EXPECT_EQ(r.at(6, 4, 3), "  1");
    // Page Down: its 0 dismisses the message and its 0x51 ends the program as Q does.
    r = run_program("S<enter><pgdn>", {}, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.text[0].substr(0, 7), "Thanks ");
    // Home: its 0x47 starts an MSC header save.
    r = run_program("S<enter><home>msc.h<enter>", {}, options);
    EXPECT_EQ(r.exit_code, 130);
    EXPECT_EQ(read_text(dir / "msc.h").size(), 495u);
    EXPECT_EQ(r.at(23, 1, 40), std::string(40, ' '));
}

TEST(Saving, TheEndOfInputWhileTypingANameWritesNothing) {
    scratch_dir dir;
    run_options options;
    options.cwd = dir.path();
    const program_result r = run_program("Snever.pal", {}, options);
    EXPECT_EQ(r.exit_code, 130);
    EXPECT_EQ(r.at(23, 1, 37), "Can not open output file. HIT ANY KEY");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

TEST(Saving, ALongNameIsEchoedByItsTailAndSaved) {
    scratch_dir dir;
    const std::string sub(200, 'd');
    ::mkdir((dir / sub).c_str(), 0700);
    const std::string name = sub + "/" + std::string(99, 'f') + ".pal";
    ASSERT_EQ(name.size(), 304u);
    run_options options;
    options.cwd = dir.path();
    const program_result typing = run_program("S" + name, {}, options);  // the input ends mid-name
    EXPECT_EQ(typing.keys.size(), 1 + name.size());
    const program_result r = run_program("S" + name + "<enter>q", {}, options);
    EXPECT_EQ(read_bytes(dir / name), standard_palette_file);
    EXPECT_EQ(r.at(23, 1, 40), std::string(40, ' '));
}

// A name's control characters act on no terminal: shown as escapes there, while a
// pipe gets the message byte for byte.
TEST(CommandLine, AFileNameReachesATerminalVisiblyAndAPipeExactly) {
    const std::string name = "./x\x1b]2;owned\x07\x1b[2J.pal";
    const program_result piped = run_program("q", {name});
    EXPECT_EQ(piped.out, "TINCTOR: Can not open " + name + "\n");

    scratch_dir work;
    const terminal_run shown =
        run_on_terminal({TINCTOR_SCRIPT, "--keys", "q", "--dump", work / "dump", "--", name}, work.path());
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_NE(shown.output.find("TINCTOR: Can not open ./x\\x1b]2;owned\\x07\\x1b[2J.pal\r\n"),
              std::string::npos)
        << shown.output;
    EXPECT_EQ(shown.output.find('\x1b'), std::string::npos);

    // tinctor-script's own complaints too.
    const terminal_run complaint =
        run_on_terminal({TINCTOR_SCRIPT, "--keys-file", "no\x1b]2;x\x07.keys"}, work.path());
    EXPECT_NE(complaint.output.find("cannot read no\\x1b]2;x\\x07.keys"), std::string::npos)
        << complaint.output;
    EXPECT_EQ(complaint.output.find('\x1b'), std::string::npos);
}
