// The renderer: mode 19 of the device as terminal cells, sent as the fewest bytes
// that turn what the terminal shows into the new frame.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "platform/vga/vga_device.h"

inline constexpr int term_view_rows = 25;
inline constexpr int term_view_columns = 80;
inline constexpr int term_min_rows = 24;

enum class term_color_path {
    dynamic,    // registers 16-255 drawn in the terminal's 256-colour entries, redefined by OSC 4; 0-15 in
                // 24-bit
    direct,     // every colour in 24-bit SGR
    fixed_256,  // no 24-bit colour: the nearest of the standard xterm 256 colours, entries 16-255 not
                // redefined
};
struct term_render_options {
    term_color_path path = term_color_path::direct;
    bool erase_uses_background = true;  // the terminal fills erased cells with the current background (bce)
};

class term_renderer {
public:
    explicit term_renderer(term_render_options options = {})
        : dynamic_(options.path == term_color_path::dynamic) {}

    void set_size(int rows, int columns);
    bool too_small() const { return rows_ < term_min_rows || columns_ < term_view_columns; }
    // The next render sends everything again.
    void invalidate() { full_ = true; }

    // Appends what brings the terminal up to date with the device's mode-19 frame.
    void render(const vga_device& device, std::string& out);
    void render(const vga_device& device, const vga_damage&, std::string& out) { render(device, out); }

    // Where the terminal shows the device's text position.
    void append_cursor_move(std::string& out, int grid_row, int grid_column);

    // Entries 16-255 as the renderer has defined them, for restoring what was there.
    const std::bitset<vga_registers>& defined_entries() const {
        defined_.reset();
        if (palette_sent_)
            for (int i = 16; i < 32; ++i) defined_.set(i);
        return defined_;
    }
    void forget_defined_entries() { palette_sent_ = false; }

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
    mutable std::bitset<vga_registers> defined_;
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
