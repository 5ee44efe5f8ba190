// PC keyboard scan codes of the extended keys, shared by the key parsers of every front end.
#pragma once

#include <array>

constexpr int scan_up = 0x48, scan_down = 0x50, scan_left = 0x4B, scan_right = 0x4D;
constexpr int scan_home = 0x47, scan_end = 0x4F, scan_page_up = 0x49, scan_page_down = 0x51;
constexpr int scan_insert = 0x52, scan_delete = 0x53;
constexpr int scan_ctrl_at = 0x03;  // Ctrl+@, whose character is NUL

// F1 to F12: F1 to F10 run on from 0x3B, F11 and F12 came later and stand apart.
constexpr int scan_of_function_key(int n) { return n <= 10 ? 0x3B + (n - 1) : 0x85 + (n - 11); }

// Alt+letter: the scan code of the letter's key, for a to z.
// clang-format off
constexpr std::array<int, 26> scan_alt_letters = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// clang-format on
