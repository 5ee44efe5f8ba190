// The renderer: mode 19 of the device as terminal cells, sent as the fewest bytes
// that turn what the terminal shows into the new frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/vga/vga_device.h"

inline constexpr int term_view_rows = 25;
inline constexpr int term_view_columns = 80;
inline constexpr int term_min_rows = 24;

class term_renderer {
public:
    // dynamic_palette: registers 16-255 are drawn in the terminal's 256-colour
    // entries, which the renderer redefines; otherwise everything is 24-bit colour.
    explicit term_renderer(bool dynamic_palette = false) : dynamic_(dynamic_palette) {}

    void set_size(int rows, int columns);
    bool too_small() const { return rows_ < term_min_rows || columns_ < term_view_columns; }
    // The next render sends everything again.
    void invalidate() { full_ = true; }

    // Appends what brings the terminal up to date with the device's mode-19 frame.
    void render(const vga_device& device, std::string& out);

    // Where the terminal shows the device's text position.
    void append_cursor_move(std::string& out, int grid_row, int grid_column);

    // Entries 16-255 as the renderer has defined them, for restoring what was there.
    bool defined_entries() const { return palette_sent_; }

private:
    struct cell {
        std::uint32_t glyph = 0xFFFFFFFFu;  // code point; never a real one when unknown
        std::uint32_t fg = 0;               // colour keys; fg unused for a space
        std::uint32_t bg = 0;
        bool operator==(const cell&) const = default;
    };

    std::uint32_t color_key(const vga_device::palette& p, int index) const;
    cell desired(const vga_device& device, int row, int column) const;
    void send_palette(const vga_device& device, std::string& out);
    void move_to(std::string& out, int row, int column);
    void set_pen(std::string& out, const cell& c);

    bool dynamic_;
    int rows_ = term_view_rows;
    int columns_ = term_view_columns;
    int origin_row_ = 0;     // terminal row of view row 0, from 0
    int origin_column_ = 0;  // terminal column of view column 0, from 0
    bool full_ = true;
    bool notice_shown_ = false;
    bool palette_sent_ = false;
    std::array<vga_rgb, vga_registers> sent_{};  // entries 16-255 as defined in the terminal
    std::array<cell, term_view_rows * term_view_columns> shown_{};
    int cursor_row_ = -1, cursor_column_ = -1;  // where the terminal's cursor is, -1 unknown
    std::uint32_t pen_fg_ = 0xFFFFFFFFu, pen_bg_ = 0xFFFFFFFFu;
};
