// The save command in-process: formats, the prompt row, and files that are never
// damaged by a failed save.
#include "palette_files/save_palette.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "palette_files/file_output.h"
#include "palette_files/palette_file.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/frontend.h"
#include "platform/script/script_frontend.h"
#include "platform/script/script_keys.h"
#include "platform/vga/vga_device.h"
#include "platform/vga/vga_palette.h"
#include "test_files.h"

namespace {

std::string grid_row(int row) {
    std::string text;
    for (int c = 1; c <= vga_grid_columns; ++c) {
        const auto ch = fe_device().grid_cell(row, c).ch;
        text += ch ? static_cast<char>(ch) : ' ';
    }
    return text;
}

class SavePalette : public ::testing::Test {
protected:
    void SetUp() override {
        script_start({});
        gfx_set_mode(19);
        for (int i = 0; i < 16; ++i) {
            const vga_rgb c = vga_standard_colors[i];
            gfx_remap_entry(static_cast<std::int16_t>(16 + i), c.red | (c.green << 8) | (c.blue << 16));
        }
        gfx_set_text_color(1);
    }
    void TearDown() override { output_file_calls = system_file_calls; }

    // Types the keys and runs the save; returns how many of the keys it read.
    std::size_t save(char letter, const std::string& keys) {
        std::vector<int> codes;
        EXPECT_EQ(script_parse_keys(keys, codes), "");
        script_push_keys(codes);
        script_push_keys({'!'});  // a key that must be left unread
        save_palette(letter);
        const std::size_t read = codes.size() + 1 - script_keys_left();
        EXPECT_EQ(grid_row(23), std::string(37, ' ') + "   ");
        EXPECT_EQ(gfx_get_text_pos().row, 23);
        EXPECT_EQ(gfx_get_text_pos().column, 38);
        while (script_keys_left() > 0) fe_read_code();  // drop what is left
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
    const auto before = fe_device().registers();
    save('G', dir / "z.h<enter>");
    const std::string text = read_text(dir / "z.h");
    EXPECT_NE(text.find("#define COLOR_4  0x0L\r\n"), std::string::npos);
    EXPECT_NE(text.find("#define COLOR_9  0x3f0a0dL\r\n"), std::string::npos);
    save('B', dir / "z.h<enter>");
    EXPECT_NE(read_text(dir / "z.h").find("#define COLOR_4 \t 0,  0,  0\r\n"), std::string::npos);
    gfx_remap_entry(16 + 4, 0);
    gfx_remap_entry(16 + 9, 0x3F0A0D);
    EXPECT_EQ(fe_device().registers(), before);
    // 16 read-backs, each setting the register twice
    const long registers_before = fe_device().counters().registers_set;
    std::uint8_t out[save_max_bytes];
    format_palette('S', out);
    EXPECT_EQ(fe_device().counters().registers_set - registers_before, 32);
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
        const vga_rgb& r = fe_device().registers()[i];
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

TEST_F(SavePalette, AFailedWriteOrCloseLeavesTheOldFileAndNoTemporary) {
    struct case_t {
        const char* what;
        file_calls calls;
    };
    file_calls failing_write = system_file_calls;
    failing_write.write = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    file_calls short_then_full = system_file_calls;
    short_then_full.write = [](int fd, const void* data, std::size_t length) -> ssize_t {
        static bool first = true;
        if (!first) {
            errno = ENOSPC;
            return -1;
        }
        first = false;
        return ::write(fd, data, length / 2);
    };
    file_calls failing_fsync = system_file_calls;
    failing_fsync.fsync = [](int) {
        errno = EIO;
        return -1;
    };
    file_calls failing_close = system_file_calls;
    failing_close.close = [](int fd) {
        ::close(fd);
        errno = EDQUOT;
        return -1;
    };
    file_calls failing_rename = system_file_calls;
    failing_rename.rename = [](const char*, const char*) {
        errno = EXDEV;
        return -1;
    };
    const case_t cases[] = {{"write", failing_write},
                            {"partial write", short_then_full},
                            {"fsync", failing_fsync},
                            {"close", failing_close},
                            {"rename", failing_rename}};
    for (const auto& c : cases) {
        for (char letter : {'S', 'G', 'B'}) {
            write_bytes(dir / "keep.pal", {1, 2, 3});
            output_file_calls = c.calls;
            expect_failure(letter, dir / "keep.pal<enter>");
            output_file_calls = system_file_calls;
            EXPECT_EQ(read_bytes(dir / "keep.pal"), (std::vector<std::uint8_t>{1, 2, 3})) << c.what;
            EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.pal"})) << c.what;
        }
    }
}

TEST_F(SavePalette, AnUnwritableDirectoryOrFileIsReported) {
    ::mkdir((dir / "ro").c_str(), 0755);
    write_bytes(dir / "ro/keep.pal", {4});
    ::chmod((dir / "ro/keep.pal").c_str(), 0444);
    ::chmod((dir / "ro").c_str(), 0555);
    ::chmod(dir.path().c_str(), 0755);
    // Root may write anywhere: run the save as an ordinary user then.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        const std::size_t new_file = save('S', dir / "ro/new.pal<enter>x");
        const std::size_t old_file = save('S', dir / "ro/keep.pal<enter>x");
        const bool ok = new_file == dir.path().size() + 12 + 1 && old_file == dir.path().size() + 13 + 1 &&
                        !::testing::Test::HasFailure();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::chmod((dir / "ro").c_str(), 0755);
    EXPECT_EQ(read_bytes(dir / "ro/keep.pal"), (std::vector<std::uint8_t>{4}));
    EXPECT_FALSE(std::filesystem::exists(dir / "ro/new.pal"));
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
    script_push_keys(codes);
    char line[64];
    ASSERT_TRUE(con_read_line(line, sizeof line, 20));
    EXPECT_EQ(std::string(line), "abcdefghijklmnopqrstuvwxyz0XY");
    EXPECT_EQ(grid_row(23), "Enter FILENAME : jklmnopqrstuvwxyz0XY   ");
}

TEST_F(SavePalette, TheLineReaderRefusesWhatDoesNotFitAndReportsTheEndOfInput) {
    std::vector<int> codes;
    script_parse_keys("abcdef<up>g<enter>", codes);
    script_push_keys(codes);
    char line[4];
    ASSERT_TRUE(con_read_line(line, sizeof line, 20));
    EXPECT_EQ(std::string(line), "abc");  // extended keys are dropped, the rest refused
    script_push_keys({'a', 'b'});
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
