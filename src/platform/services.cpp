// The display, keyboard, console and exit services, over the emulated device and
// whichever front end the executable links.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "platform/vga/vga_device.h"

short gfx_set_mode(std::int16_t mode) { return fe_device().set_mode(mode); }

packed_color gfx_remap_entry(std::int16_t index, packed_color color) {
    return fe_device().remap_entry(index, color);
}

short gfx_set_color(short color) { return fe_device().set_color(color); }

void gfx_fill_rect(short control, short x1, short y1, short x2, short y2) {
    fe_device().fill_rect(control, x1, y1, x2, y2);
}

short gfx_set_text_color(short color) { return fe_device().set_text_color(color); }

gfx_text_pos gfx_set_text_pos(short row, short column) {
    const auto [r, c] = fe_device().set_text_pos(row, column);
    return {r, c};
}

gfx_text_pos gfx_get_text_pos() {
    const auto [r, c] = fe_device().text_pos();
    return {r, c};
}

void gfx_write_text(const char* text) { fe_device().write_text(text); }

int kbd_read_key() {
    const int code = fe_read_code();
    if (code < 0) sys_exit(sys_break_exit_code);
    return code;
}

void con_printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof text) {
        fe_write_stdout(text, static_cast<std::size_t>(length));
    } else {  // a long file name in a message: format it again in full
        std::string long_text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(long_text.data(), long_text.size(), format, again);
        fe_write_stdout(long_text.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
}

namespace {

// Shows the last echo_columns characters of the line at the echo's start, blanking
// what a longer echo left, and leaves the position after the shown text.
void echo_line(const char* line, std::size_t length, gfx_text_pos start, int echo_columns,
               std::size_t& shown) {
    const std::size_t width = static_cast<std::size_t>(echo_columns);
    const std::size_t visible = std::min(length, width);
    char cells[256];
    std::size_t n = 0;
    for (std::size_t i = length - visible; i < length; ++i) cells[n++] = line[i];
    for (std::size_t i = visible; i < shown; ++i) cells[n++] = ' ';
    cells[n] = '\0';
    gfx_set_text_pos(start.row, start.column);
    gfx_write_text(cells);
    gfx_set_text_pos(start.row, static_cast<short>(start.column + static_cast<short>(visible)));
    shown = visible;
}

bool read_line(char* buffer, std::size_t size, int echo_columns) {
    echo_columns = std::clamp(echo_columns, 0, 255);
    const gfx_text_pos start = gfx_get_text_pos();
    std::size_t length = 0;
    std::size_t shown = 0;
    buffer[0] = '\0';
    for (;;) {
        const int code = fe_read_code();
        if (code < 0) {
            buffer[0] = '\0';
            return false;
        }
        if (code == '\r' || code == '\n') return true;
        if (code == 0) {  // an extended key has no place in a name: drop its scan code too
            if (fe_read_code() < 0) {
                buffer[0] = '\0';
                return false;
            }
            continue;
        }
        if (code == 0x08 || code == 0x7F) {
            if (length == 0) continue;
            buffer[--length] = '\0';
        } else if (code >= 0x20 && length + 1 < size) {
            buffer[length++] = static_cast<char>(code);
            buffer[length] = '\0';
        } else {
            continue;  // other control keys, or the buffer is full
        }
        echo_line(buffer, length, start, echo_columns, shown);
    }
}

}  // namespace

bool con_read_line(char* buffer, std::size_t size, int echo_columns) {
    if (size == 0) return false;
    fe_show_cursor(true);
    const bool ended_by_enter = read_line(buffer, size, echo_columns);
    fe_show_cursor(false);
    return ended_by_enter;
}

void sys_exit(int code) {
    fe_shutdown(code);
    std::exit(code);
}
