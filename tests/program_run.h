// Runs a program as a subprocess; tinctor-script with its dump read back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct rgb {
    int red, green, blue;
    bool operator==(const rgb&) const = default;
};

struct key_line {
    unsigned code;
    long cells, pixels, registers;
};

struct run_options {
    std::vector<rgb> registers;  // the 16 default-mode registers at start, if given
    bool no_mode_19 = false;
    std::string cwd;  // where the program runs; a scratch directory if empty
};

struct program_result {
    int exit_code = -1;
    std::string out;                    // what the program printed
    std::vector<std::string> screen;    // the mode-19 text grid, 25 x 40
    std::vector<std::string> text;      // the default mode's screen, 25 x 80
    std::vector<rgb> registers;         // 256, at exit
    std::vector<rgb> registers_mode19;  // 256, as mode 19 was left; empty if it never was
    std::vector<key_line> keys;
    std::vector<std::uint8_t> png_rgb;  // 320 x 200 x 3 of screen.png
    rgb pixel(int x, int y) const;
    // The text of the mode-19 grid at row, column (from 1), length cells.
    std::string at(int row, int column, int length) const;
};

// Where a child's standard streams go: a file each; if empty, /dev/null for input
// and output, and the test's own standard error.
struct child_streams {
    std::string in, out, err;
};

// Runs argv (argv[0] the program's path) in cwd; its exit status, or 128 and the
// signal that ended it.
int run_child(const std::vector<std::string>& argv, const std::string& cwd, const child_streams& streams);

// Variables of a child's environment to set, each to its value, or to unset where
// the value is null.
using environment_changes = std::vector<std::pair<std::string, const char*>>;

// Runs argv in cwd with its standard output and error on a terminal (a pty), its
// input at its end; everything it wrote there, and its exit status.
struct terminal_run {
    int exit_code = -1;
    std::string output;
};
terminal_run run_on_terminal(const std::vector<std::string>& argv, const std::string& cwd,
                             const environment_changes& environment = {});

program_result run_program(const std::string& keys, const std::vector<std::string>& args,
                           const run_options& options = {});

// The 16 standard colours, red, green, blue: the tests' own copy, so that they
// check the program's table rather than repeat it.
inline constexpr std::array<rgb, 16> standard_colors = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};
