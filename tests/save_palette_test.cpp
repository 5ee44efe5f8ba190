// The save command in-process: formats, the prompt row, and files that are never
// damaged by a failed save.
#include "palette_files/save_palette.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "fake_display.h"
#include "palette_files/palette_file.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/script/script_keys.h"
#include "platform/vga/vga_device.h"
#include "platform/vga/vga_palette.h"
#include "test_files.h"

namespace {

std::string grid_row(int row) {
    std::string text;
    for (int c = 1; c <= vga_grid_columns; ++c) {
        const auto ch = fake_device().grid_cell(row, c).ch;
        text += ch ? static_cast<char>(ch) : ' ';
    }
    return text;
}

class SavePalette : public ::testing::Test {
protected:
    void SetUp() override {
        fake_display_start();
        ::chmod(dir.path().c_str(), 0755);  // open to the ordinary user some tests save as
        gfx_set_mode(19);
        for (int i = 0; i < 16; ++i) {
            const vga_rgb c = vga_standard_colors[i];
            gfx_remap_entry(static_cast<std::int16_t>(16 + i), c.red | (c.green << 8) | (c.blue << 16));
        }
        gfx_set_text_color(1);
    }

    // Types the keys and runs the save; returns how many of the keys it read.
    std::size_t save(char letter, const std::string& keys) {
        std::vector<int> codes;
        EXPECT_EQ(script_parse_keys(keys, codes), "");
        fake_display_push_keys(codes);
        fake_display_push_keys({'!'});  // a key that must be left unread
        save_palette(letter);
        const std::size_t read = codes.size() + 1 - fake_display_keys_left();
        EXPECT_EQ(grid_row(23), std::string(37, ' ') + "   ");
        EXPECT_EQ(gfx_get_text_pos().row, 23);
        EXPECT_EQ(gfx_get_text_pos().column, 38);
        fake_display_drop_keys();  // drop what is left
        return read;
    }

    // A save that must fail: the message is dismissed by exactly one key more than the name.
    void expect_failure(char letter, const std::string& name_keys) {
        EXPECT_EQ(save(letter, name_keys + "x"), name_keys_count(name_keys) + 1) << name_keys;
    }
    static std::size_t name_keys_count(const std::string& keys) {
        std::vector<int> codes;
        script_parse_keys(keys, codes);
        return codes.size();
    }

    // Runs body in a child process as an ordinary user: the user nobody when the tests
    // run as root, who may write anywhere. Gives the child's status, 0 when body passed.
    static constexpr int cannot_switch_user = 77;
    static int as_ordinary_user(const std::function<void()>& body) {
        const pid_t child = ::fork();
        if (child < 0) return -1;
        if (child == 0) {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(cannot_switch_user);
            body();
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    scratch_dir dir;
};

const char* const msc_worked_example =
    "/* MicroSoft C, and Quick C\r\n * Palette definitions\r\n */\r\n\r\n"
    "#define COLOR_0  0x0L\r\n#define COLOR_1  0x2a0000L\r\n#define COLOR_2  0x2a00L\r\n"
    "#define COLOR_3  0x2a2a00L\r\n#define COLOR_4  0x2aL\r\n#define COLOR_5  0x2a002aL\r\n"
    "#define COLOR_6  0x152aL\r\n#define COLOR_7  0x2a2a2aL\r\n#define COLOR_8  0x151515L\r\n"
    "#define COLOR_9  0x3f1515L\r\n#define COLOR_10 0x153f15L\r\n#define COLOR_11 0x3f3f15L\r\n"
    "#define COLOR_12 0x15153fL\r\n#define COLOR_13 0x3f153fL\r\n#define COLOR_14 0x153f3fL\r\n"
    "#define COLOR_15 0x3f3f3fL\r\n";

const char* const turbo_c_worked_example =
    "/* Turbo C palette definitions */\r\n\r\n"
    "#define COLOR_0 \t 0,  0,  0\r\n#define COLOR_1 \t 0,  0, 42\r\n#define COLOR_2 \t 0, 42,  0\r\n"
    "#define COLOR_3 \t 0, 42, 42\r\n#define COLOR_4 \t42,  0,  0\r\n#define COLOR_5 \t42,  0, 42\r\n"
    "#define COLOR_6 \t42, 21,  0\r\n#define COLOR_7 \t42, 42, 42\r\n#define COLOR_8 \t21, 21, 21\r\n"
    "#define COLOR_9 \t21, 21, 63\r\n#define COLOR_10\t21, 63, 21\r\n#define COLOR_11\t21, 63, 63\r\n"
    "#define COLOR_12\t63, 21, 21\r\n#define COLOR_13\t63, 21, 63\r\n#define COLOR_14\t63, 63, 21\r\n"
    "#define COLOR_15\t63, 63, 63\r\n";

}  // namespace

TEST_F(SavePalette, WorkedExampleByteForByte) {
    save('S', dir / "a.pal<enter>");
    EXPECT_EQ(read_bytes(dir / "a.pal"), standard_palette_file);
    save('G', dir / "a.h<enter>");
    EXPECT_EQ(read_text(dir / "a.h"), msc_worked_example);
    EXPECT_EQ(read_text(dir / "a.h").size(), 495u);
    save('B', dir / "b.h<enter>");
    EXPECT_EQ(read_text(dir / "b.h"), turbo_c_worked_example);
    EXPECT_EQ(read_text(dir / "b.h").size(), 501u);
    save('X', dir / "x.pal<enter>");  // every other letter writes the palette file
    EXPECT_EQ(read_bytes(dir / "x.pal"), standard_palette_file);
}

TEST_F(SavePalette, ColoursAreReadBackFromTheDisplayAndRestored) {
    gfx_remap_entry(16 + 4, 0);
    gfx_remap_entry(16 + 9, 0x3F0A0D);
    const auto before = fake_device().registers();
    save('G', dir / "z.h<enter>");
    const std::string text = read_text(dir / "z.h");
    EXPECT_NE(text.find("#define COLOR_4  0x0L\r\n"), std::string::npos);
    EXPECT_NE(text.find("#define COLOR_9  0x3f0a0dL\r\n"), std::string::npos);
    save('B', dir / "z.h<enter>");
    EXPECT_NE(read_text(dir / "z.h").find("#define COLOR_4 \t 0,  0,  0\r\n"), std::string::npos);
    gfx_remap_entry(16 + 4, 0);
    gfx_remap_entry(16 + 9, 0x3F0A0D);
    EXPECT_EQ(fake_device().registers(), before);
    // 16 read-backs, each setting the register twice
    const long registers_before = fake_device().counters().registers_set;
    std::uint8_t out[save_max_bytes];
    format_palette('S', out);
    EXPECT_EQ(fake_device().counters().registers_set - registers_before, 32);
}

TEST_F(SavePalette, EverySavedPaletteLoadsBackEqual) {
    // Components 10 and 13 and 26 in every place, and a 0x0D as the last data byte.
    const std::uint32_t colors[16] = {0x0A0A0A, 0x0D0D0D, 0x1A1A1A, 0x0A0D1A, 0x1A0D0A, 0x3F0A00,
                                      0x000A3F, 0x0D0A0D, 0x0A0D0A, 0x000000, 0x3F3F3F, 0x0A000A,
                                      0x0D000D, 0x1A001A, 0x010203, 0x0D0000};
    for (int i = 0; i < 16; ++i) gfx_remap_entry(static_cast<std::int16_t>(16 + i), colors[i]);
    save('S', dir / "odd.pal<enter>");
    const auto bytes = read_bytes(dir / "odd.pal");
    EXPECT_EQ(bytes.size(), 64u + 12u);  // one extra byte for each component equal to 10
    gfx_set_mode(-1);
    load_palette_file((dir / "odd.pal").c_str());
    for (int i = 0; i < 16; ++i) {
        const vga_rgb& r = fake_device().registers()[i];
        EXPECT_EQ(static_cast<std::uint32_t>(r.red | (r.green << 8) | (r.blue << 16)), colors[i]) << i;
    }
}

TEST_F(SavePalette, ReplacesAnExistingFileKeepingItsModeAndLinks) {
    write_bytes(dir / "old.pal", {1, 2, 3});
    ::chmod((dir / "old.pal").c_str(), 0640);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / "old.pal").c_str(), 65534, 65534), 0);
    }
    struct stat old_st;
    ASSERT_EQ(::stat((dir / "old.pal").c_str(), &old_st), 0);
    ::symlink("old.pal", (dir / "link.pal").c_str());
    save('S', dir / "link.pal<enter>");
    EXPECT_EQ(read_bytes(dir / "old.pal"), standard_palette_file);
    struct stat st;
    ASSERT_EQ(::lstat((dir / "link.pal").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat((dir / "old.pal").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, old_st.st_uid);  // a save as root keeps another user's file theirs
    EXPECT_EQ(st.st_gid, old_st.st_gid);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"link.pal", "old.pal"}));
}

TEST_F(SavePalette, NamesThatCannotBeWrittenAreReportedAndCreateNothing) {
    ::mkdir((dir / "sub").c_str(), 0700);
    ::mkfifo((dir / "fifo").c_str(), 0600);
    ::symlink("nowhere/x", (dir / "dangling").c_str());
    write_bytes(dir / "file", {7});
    const std::string names[] = {
        "",                           // Enter alone
        dir / "missing/a.pal",        // a directory that does not exist
        dir / "sub",                  // a directory
        dir / "fifo",                 // a FIFO
        dir / "file/x.pal",           // a path through a file
        dir / "dangling",             // a link to nothing
        dir / std::string(300, 'n'),  // a name the file system refuses
        "/dev/null",                  // a device
    };
    for (const auto& name : names) expect_failure('S', name + "<enter>");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dangling", "fifo", "file", "sub"}));
    EXPECT_EQ(read_bytes(dir / "file"), (std::vector<std::uint8_t>{7}));
}

TEST_F(SavePalette, AFailedWriteIsReportedAndLeavesTheOldFileAndNoTemporary) {
    // A file size limit below every format's length: the write stops part way.
    struct limit_guard {
        rlimit old{};
        void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
        limit_guard() { ::getrlimit(RLIMIT_FSIZE, &old); }
        ~limit_guard() {
            ::setrlimit(RLIMIT_FSIZE, &old);
            ::signal(SIGXFSZ, old_handler);
        }
    } guard;
    rlimit small = guard.old;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (char letter : {'S', 'G', 'B'}) {
        write_bytes(dir / "keep.pal", {1, 2, 3});
        expect_failure(letter, dir / "keep.pal<enter>");
        EXPECT_EQ(read_bytes(dir / "keep.pal"), (std::vector<std::uint8_t>{1, 2, 3})) << letter;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.pal"})) << letter;
    }
}

TEST_F(SavePalette, AnUnwritableDirectoryOrFileIsReported) {
    ::mkdir((dir / "ro").c_str(), 0755);
    write_bytes(dir / "ro/keep.pal", {4});
    ::chmod((dir / "ro/keep.pal").c_str(), 0444);
    ::chmod((dir / "ro").c_str(), 0555);
    const int result = as_ordinary_user([&] {
        expect_failure('S', dir / "ro/new.pal<enter>");
        expect_failure('S', dir / "ro/keep.pal<enter>");
    });
    if (result == cannot_switch_user) GTEST_SKIP() << "cannot run as the user nobody";
    EXPECT_EQ(result, 0);
    ::chmod((dir / "ro").c_str(), 0755);
    EXPECT_EQ(read_bytes(dir / "ro/keep.pal"), (std::vector<std::uint8_t>{4}));
    EXPECT_FALSE(std::filesystem::exists(dir / "ro/new.pal"));
}

TEST_F(SavePalette, AWritableFileIsSavedInPlaceWhereTheDirectoryTakesNoNewFile) {
    // A read-only directory, and a sticky one where the file is another user's: the
    // temporary cannot be made or cannot be renamed over the file.
    const bool root = ::geteuid() == 0;
    std::vector<std::string> names = {"ro/keep.pal"};
    if (root) names.push_back("sticky/keep.pal");
    ::mkdir((dir / "ro").c_str(), 0755);
    ::mkdir((dir / "sticky").c_str(), 0755);
    std::vector<ino_t> inodes;
    for (const auto& name : names) {
        write_bytes(dir / name, {4});
        ::chmod((dir / name).c_str(), 0666);
        struct stat st {};
        ::stat((dir / name).c_str(), &st);
        inodes.push_back(st.st_ino);
    }
    ::chmod((dir / "ro").c_str(), 0555);
    ::chmod((dir / "sticky").c_str(), 01777);
    const int result = as_ordinary_user([&] {
        for (const auto& name : names) save('S', dir / name + "<enter>");
    });
    if (result == cannot_switch_user) GTEST_SKIP() << "cannot run as the user nobody";
    EXPECT_EQ(result, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(read_bytes(dir / names[i]), standard_palette_file);
        struct stat st {};
        ASSERT_EQ(::stat((dir / names[i]).c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, inodes[i]);  // the same file, rewritten
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        const auto sub = std::filesystem::path(dir / names[i]).parent_path();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), {}), 1);  // no temporary left
    }
    if (!root) GTEST_SKIP() << "the sticky directory needs a file of another user, which only root can make";
}

TEST_F(SavePalette, APathTooLongForTheSystemIsRefusedNotCut) {
    const std::string longest = path_of_length(dir, PATH_MAX - 1);
    save('S', longest + "<enter>");
    EXPECT_EQ(read_bytes(longest), standard_palette_file);
    std::filesystem::remove(longest);
    // The first PATH_MAX - 1 bytes of these could be saved; the whole cannot.
    for (const std::string extra : {"g", "ghijk"}) {
        expect_failure('S', longest + extra + "<enter>");
        EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(longest).parent_path())) << extra;
    }
}

TEST_F(SavePalette, LongNamesAreSavedAndTheirEchoStaysInColumns18To37) {
    const std::string sub = dir / std::string(120, 'd');
    ::mkdir(sub.c_str(), 0700);
    const std::string name = sub + "/" + std::string(300 - sub.size() - 1, 'f');
    ASSERT_EQ(name.size(), 300u);
    save('S', name + "<enter>");
    EXPECT_EQ(read_bytes(name), standard_palette_file);

    gfx_set_text_pos(23, 1);
    gfx_write_text("Enter FILENAME : ");
    std::vector<int> codes;
    script_parse_keys("abcdefghijklmnopqrstuvwxyz0123<bs><bs><bs>XY<enter>", codes);
    fake_display_push_keys(codes);
    char line[64];
    ASSERT_TRUE(con_read_line(line, sizeof line, 20));
    EXPECT_EQ(std::string(line), "abcdefghijklmnopqrstuvwxyz0XY");
    EXPECT_EQ(grid_row(23), "Enter FILENAME : jklmnopqrstuvwxyz0XY   ");
}

TEST_F(SavePalette, TheLineReaderRefusesWhatDoesNotFitAndReportsTheEndOfInput) {
    std::vector<int> codes;
    script_parse_keys("abcdef<up>g<enter>", codes);
    fake_display_push_keys(codes);
    char line[4];
    ASSERT_TRUE(con_read_line(line, sizeof line, 20));
    EXPECT_EQ(std::string(line), "abc");  // extended keys are dropped, the rest refused
    fake_display_push_keys({'a', 'b'});
    EXPECT_FALSE(con_read_line(line, sizeof line, 20));
    EXPECT_EQ(std::string(line), "");
}

TEST_F(SavePalette, BadIndexReadBacksStillFitTheHeaders) {
    // The default text mode has no index 16 to 31: every read-back is all 32 bits set,
    // which makes each MSC line three characters longer than any real colour can.
    gfx_set_mode(gfx_mode_default);
    std::uint8_t out[save_max_bytes];
    std::string msc(reinterpret_cast<const char*>(out), format_palette('G', out));
    EXPECT_TRUE(msc.starts_with("/* MicroSoft C, and Quick C\r\n * Palette definitions\r\n */\r\n\r\n"));
    EXPECT_NE(msc.find("#define COLOR_0  0xffffffffL\r\n"), std::string::npos);
    EXPECT_TRUE(msc.ends_with("#define COLOR_15 0xffffffffL\r\n"));
    std::string turbo_c(reinterpret_cast<const char*>(out), format_palette('B', out));
    EXPECT_TRUE(turbo_c.ends_with("#define COLOR_15\t255, 255, 255\r\n"));
}
