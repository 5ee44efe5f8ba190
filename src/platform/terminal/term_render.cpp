// Mode 19 on a terminal: each 8 x 8 cell is two columns of one row; a written
// character shows as itself, other cells as half blocks of 4 x 4 samples.
#include "platform/terminal/term_render.h"

#include <algorithm>
#include <cstdio>

#include "platform/terminal/term_palette.h"

namespace {

constexpr std::uint32_t upper_half_block = 0x2580;
constexpr std::uint32_t indexed_key = 0x01000000u;  // a 256-colour entry
constexpr std::uint32_t direct_key = 0x02000000u;   // 24-bit colour
constexpr std::uint32_t unknown_key = 0xFFFFFFFFu;

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void append_color(std::string& out, bool foreground, std::uint32_t key) {
    char text[24];
    if (key & indexed_key)
        std::snprintf(text, sizeof text, "%d;5;%u", foreground ? 38 : 48, key & 0xFF);
    else
        std::snprintf(text, sizeof text, "%d;2;%u;%u;%u", foreground ? 38 : 48, (key >> 16) & 0xFF,
                      (key >> 8) & 0xFF, key & 0xFF);
    out += text;
}

// The index most of the 16 pixels of a 4 x 4 sample have; a tie goes to the one met first.
std::uint8_t sample(const vga_device& device, int x0, int y0) {
    std::uint8_t seen[16];
    int counts[16];
    int kinds = 0;
    for (int y = y0; y < y0 + 4; ++y) {
        for (int x = x0; x < x0 + 4; ++x) {
            const std::uint8_t p = device.pixel(x, y);
            int k = 0;
            while (k < kinds && seen[k] != p) ++k;
            if (k == kinds) {
                seen[kinds] = p;
                counts[kinds++] = 0;
            }
            ++counts[k];
        }
    }
    int best = 0;
    for (int k = 1; k < kinds; ++k)
        if (counts[k] > counts[best]) best = k;
    return seen[best];
}

}  // namespace

void term_renderer::set_size(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    origin_row_ = rows >= term_view_rows ? (rows - term_view_rows) / 2 : 0;
    origin_column_ = columns >= term_view_columns ? (columns - term_view_columns) / 2 : 0;
    full_ = true;
    notice_shown_ = false;
}

std::uint32_t term_renderer::color_key(const vga_device::palette& p, int index) const {
    if (dynamic_ && index >= 16) return indexed_key | static_cast<std::uint32_t>(index);
    const vga_rgb& c = p[index];
    return direct_key | (static_cast<std::uint32_t>(color_8_bits(c.red)) << 16) |
           (static_cast<std::uint32_t>(color_8_bits(c.green)) << 8) | color_8_bits(c.blue);
}

term_renderer::cell term_renderer::desired(const vga_device& device, int row, int column) const {
    const vga_device::palette& p = device.registers();
    const vga_cell& g = device.grid_cell(row + 1, column / 2 + 1);
    cell c;
    if (g.ch != 0) {
        const bool printable = g.ch >= 0x20 && g.ch < 0x7F;
        c.glyph = (column % 2 == 0 && printable) ? g.ch : ' ';
        c.fg = c.glyph == ' ' ? 0 : color_key(p, g.color);
        c.bg = color_key(p, 0);
        return c;
    }
    const int x0 = column * 4;
    const int y0 = row * 8;
    const std::uint8_t top = sample(device, x0, y0);
    const std::uint8_t bottom = sample(device, x0, y0 + 4);
    c.bg = color_key(p, bottom);
    if (top == bottom) {
        c.glyph = ' ';
    } else {
        c.glyph = upper_half_block;
        c.fg = color_key(p, top);
    }
    return c;
}

void term_renderer::move_to(std::string& out, int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    char text[32];
    std::snprintf(text, sizeof text, "\033[%d;%dH", origin_row_ + row + 1, origin_column_ + column + 1);
    out += text;
    cursor_row_ = row;
    cursor_column_ = column;
}

void term_renderer::set_pen(std::string& out, const cell& c) {
    const bool need_fg = c.glyph != ' ' && c.fg != pen_fg_;
    const bool need_bg = c.bg != pen_bg_;
    if (!need_fg && !need_bg) return;
    out += "\033[";
    if (need_fg) append_color(out, true, c.fg);
    if (need_fg && need_bg) out += ';';
    if (need_bg) append_color(out, false, c.bg);
    out += 'm';
    if (need_fg) pen_fg_ = c.fg;
    if (need_bg) pen_bg_ = c.bg;
}

void term_renderer::send_palette(const vga_device& device, std::string& out) {
    // One OSC 4 for each swatch entry whose colour differs from what the terminal
    // has: a register set and set back between two frames sends nothing.
    const vga_device::palette& p = device.registers();
    for (int i = 16; i < 32; ++i) {
        if (palette_sent_ && sent_[i] == p[i]) continue;
        term_append_set_color(out, i, p[i]);
        sent_[i] = p[i];
    }
    palette_sent_ = true;
}

void term_renderer::render(const vga_device& device, std::string& out) {
    if (too_small()) {
        if (notice_shown_) return;  // once until the next resize
        out += "\033[m\033[2J\033[H";
        out += "TINCTOR needs a terminal of at least 80 x 24; please make it larger.";
        notice_shown_ = true;
        full_ = true;  // draw everything once the terminal is large enough
        pen_fg_ = pen_bg_ = unknown_key;
        cursor_row_ = cursor_column_ = -1;
        return;
    }
    if (full_) {
        out += "\033[m\033[2J";
        shown_.fill(cell{});
        pen_fg_ = pen_bg_ = unknown_key;
        cursor_row_ = cursor_column_ = -1;
        full_ = false;
        palette_sent_ = false;  // define every entry again too
    }
    const std::size_t before_palette = out.size();
    if (dynamic_) send_palette(device, out);
    const bool palette_written = out.size() != before_palette;

    const std::size_t before_cells = out.size();
    const int rows = std::min(rows_, term_view_rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < term_view_columns; ++column) {
            const cell want = desired(device, row, column);
            cell& have = shown_[row * term_view_columns + column];
            if (want == have) continue;
            move_to(out, row, column);
            set_pen(out, want);
            append_utf8(out, want.glyph);
            have = want;
            ++cursor_column_;
        }
    }
    // A palette change alone is followed by a harmless SGR, so that xterm repaints.
    if (palette_written && out.size() == before_cells) {
        out += "\033[m";
        pen_fg_ = pen_bg_ = unknown_key;
    }
}

void term_renderer::append_cursor_move(std::string& out, int grid_row, int grid_column) {
    char text[32];
    const int row = std::min(grid_row - 1, std::min(rows_, term_view_rows) - 1);
    std::snprintf(text, sizeof text, "\033[%d;%dH", origin_row_ + row + 1,
                  origin_column_ + 2 * (grid_column - 1) + 1);
    out += text;
    cursor_row_ = cursor_column_ = -1;
}
