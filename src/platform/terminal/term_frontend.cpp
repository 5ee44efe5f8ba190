// The terminal front end: the normal screen is the default text mode, whose 16
// registers are the terminal's ANSI colours; the alternate screen shows mode 19.
#include "platform/terminal/term_frontend.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/terminal/term_input.h"
#include "platform/terminal/term_palette.h"
#include "platform/terminal/term_render.h"
#include "platform/terminal/term_session.h"
#include "platform/vga/vga_device.h"
#include "platform/vga/vga_palette.h"

namespace {

constexpr int query_limit_ms = 1000;

struct queried_color {
    bool known = false;
    vga_rgb color{};
    std::string reported;  // exactly as the terminal reported it, to give it back unchanged
};

struct term_frontend {
    vga_device device;
    term_session tty;
    term_input_decoder decoder;
    term_renderer renderer;
    std::deque<int> keys;
    std::array<queried_color, vga_registers> terminal_colors{};  // as the terminal had them at start
    std::array<vga_rgb, 16> ansi_shown{};  // default-mode registers as the terminal shows them
    bool dynamic = false;
    bool in_graphics = false;  // the alternate screen shows mode 19
    bool cursor_wanted = false;
    bool cursor_shown = false;
    bool line_open = false;   // the default-mode text so far does not end with a line break
    bool xterm_meta = false;  // we turned on xterm's metaSendsEscape
    int restore_state = -1;   // what the restore bytes were last built for
};

term_frontend& fe() {
    static term_frontend f;
    return f;
}

long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// What takes the terminal out of mode 19: entries 16-255 back as the terminal had
// them (or to its default), the pen reset, the cursor shown, the normal screen.
std::string leave_graphics_bytes(const term_frontend& f) {
    std::string bytes;
    if (f.renderer.defined_entries()) {
        std::string set, reset;
        for (int i = 16; i < vga_registers; ++i) {
            if (f.terminal_colors[i].known) {
                set += ';' + std::to_string(i) + ';' + f.terminal_colors[i].reported;
            } else {
                reset += ';' + std::to_string(i);
            }
        }
        if (!set.empty()) bytes += "\033]4" + set + '\a';
        if (!reset.empty()) bytes += "\033]104" + reset + '\a';
    }
    bytes += "\033[m\033[?25h";
    bytes += f.tty.kind() == term_kind::linux_console ? "\033[2J\033[H" : "\033[?1049l";
    return bytes;
}

// The sequences that undo what the program did to the terminal in its current state;
// rebuilt only when that state changes, not for every key.
void update_restore_bytes(term_frontend& f) {
    const int state =
        (f.in_graphics ? 1 : 0) | (f.renderer.defined_entries() ? 2 : 0) | (f.xterm_meta ? 4 : 0);
    if (state == f.restore_state) return;
    f.restore_state = state;
    std::string bytes = f.in_graphics ? leave_graphics_bytes(f) : "\033[m\033[?25h";
    if (f.xterm_meta) bytes += "\033[?1036r";
    f.tty.set_restore_bytes(bytes);
}

void handle_events(term_frontend& f, const std::vector<term_event>& events) {
    for (const auto& e : events)
        if (e.kind == term_event::key)
            for (int i = 0; i < e.count; ++i) f.keys.push_back(e.codes[i]);
}

// Asks for entries 0-255 and reads the answers until the terminal's DA1 reply.
void query_colors(term_frontend& f) {
    std::string query;
    for (int i = 0; i < vga_registers; ++i) query += "\033]4;" + std::to_string(i) + ";?\a";
    query += "\033[c";
    f.decoder.expect_replies(true);  // until the DA1 reply, which comes last
    f.tty.write_all(query);
    const long deadline = now_ms() + query_limit_ms;
    int next_index = 0;  // for replies that name no index, as tmux 3.3 gives them
    for (bool done = false; !done;) {
        const long left = deadline - now_ms();
        if (left <= 0) break;
        pollfd p{f.tty.fd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        std::uint8_t bytes[4096];
        const ssize_t n = ::read(f.tty.fd(), bytes, sizeof bytes);
        if (n <= 0) break;
        std::vector<term_event> events;
        f.decoder.feed(bytes, static_cast<std::size_t>(n), events);
        for (const auto& e : events) {
            if (e.kind == term_event::device_attributes) done = true;
            if (e.kind != term_event::palette_reply) continue;
            const int index = e.index >= 0 ? e.index : next_index;
            if (index >= vga_registers) continue;
            f.terminal_colors[index] = {true, e.color, e.reported};
            next_index = index + 1;
        }
        handle_events(f, events);  // keys typed meanwhile are kept for later
    }
}

// The default mode's registers that differ from what the terminal shows.
void send_default_registers(term_frontend& f, std::string& out) {
    const auto& registers = f.device.registers();
    for (int i = 0; i < 16; ++i) {
        if (registers[i] == f.ansi_shown[i]) continue;
        if (f.tty.kind() == term_kind::linux_console)
            term_append_linux_color(out, color_ansi_of_register[i], registers[i]);
        else
            term_append_set_color(out, color_ansi_of_register[i], registers[i]);
        f.ansi_shown[i] = registers[i];
    }
}

// Sends what changed since the last present in one write.
void present(term_frontend& f) {
    const vga_damage damage = f.device.take_damage();
    std::string text = f.device.take_text_output();
    if (!f.tty.is_open()) {
        if (!text.empty()) {
            std::fflush(stdout);
            (void)!::write(STDOUT_FILENO, text.data(), text.size());
        }
        return;
    }
    std::string out;
    const bool graphics = f.device.mode() == vga_mode::graphics;
    if (graphics && !f.in_graphics) {
        if (f.tty.kind() != term_kind::linux_console) out += "\033[?1049h";
        out += "\033[?25l";
        f.in_graphics = true;
        f.cursor_shown = false;
        f.renderer.invalidate();
    } else if (!graphics && f.in_graphics) {
        out += leave_graphics_bytes(f);
        const auto [rows, columns] = f.tty.size();
        f.renderer = term_renderer(f.dynamic);
        f.renderer.set_size(rows, columns);
        f.in_graphics = false;
        f.cursor_shown = true;
    }
    if (graphics) {
        f.renderer.render(f.device, out);
        if (f.cursor_wanted) {
            const auto [row, column] = f.device.text_pos();
            f.renderer.append_cursor_move(out, row, column);
            if (!f.cursor_shown) out += "\033[?25h";
        } else if (f.cursor_shown) {
            out += "\033[?25l";
        }
        f.cursor_shown = f.cursor_wanted;
    } else {
        if (damage.registers.any()) send_default_registers(f, out);
        for (char c : text) {
            out += c;  // the terminal turns a line break into CR LF itself
            f.line_open = c != '\n';
        }
    }
    update_restore_bytes(f);
    if (!out.empty()) f.tty.write_all(out);
}

// After a resize or a return from suspension, whose restore undid our settings.
void redraw_all(term_frontend& f, bool resumed) {
    const auto [rows, columns] = f.tty.size();
    f.renderer.set_size(rows, columns);
    std::string out;
    if (resumed && f.xterm_meta) out += "\033[?1036h";
    if (resumed && f.in_graphics) {
        if (f.tty.kind() != term_kind::linux_console) out += "\033[?1049h";
        out += "\033[?25l";
        f.cursor_shown = false;
    }
    f.tty.write_all(out);
    if (f.in_graphics)
        present(f);
    else
        f.device.set_has_mode_19(!f.renderer.too_small());
}

}  // namespace

void term_start() {
    term_frontend& f = fe();
    if (!f.tty.open()) {
        f.device.set_has_mode_19(false);  // no terminal: the default mode only
        return;
    }
    f.tty.enter_raw();
    const bool linux_console = f.tty.kind() == term_kind::linux_console;
    if (!linux_console) query_colors(f);
    bool any_reply = false;
    for (int i = 0; i < 16; ++i) {
        const queried_color& q = f.terminal_colors[color_ansi_of_register[i]];
        any_reply |= q.known;
        f.device.preset_register(i, q.known ? q.color : vga_standard_colors[i]);
        f.ansi_shown[i] = f.device.registers()[i];
    }
    for (int i = 16; i < vga_registers; ++i) any_reply |= f.terminal_colors[i].known;
    // Konsole takes OSC 4 without showing it, and GNU screen does not pass it on.
    f.dynamic = any_reply && f.tty.kind() != term_kind::konsole && f.tty.kind() != term_kind::gnu_screen &&
                !linux_console;
    f.renderer = term_renderer(f.dynamic);
    const auto [rows, columns] = f.tty.size();
    f.renderer.set_size(rows, columns);
    f.device.set_has_mode_19(!f.renderer.too_small());
    f.device.take_damage();
    if (f.tty.kind() == term_kind::xterm) {
        f.tty.write_all("\033[?1036s\033[?1036h");  // Alt+letter as Esc and the letter
        f.xterm_meta = true;
    }
    update_restore_bytes(f);
}

vga_device& fe_device() { return fe().device; }

int fe_read_code() {
    term_frontend& f = fe();
    if (!f.keys.empty()) {
        const int code = f.keys.front();
        f.keys.pop_front();
        return code;
    }
    present(f);
    if (!f.tty.is_open()) return -1;
    for (;;) {
        const bool resumed = term_session::take_resumed();
        if (term_session::take_resized() || resumed) redraw_all(f, resumed);
        pollfd p{f.tty.fd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, f.decoder.pending_timeout_ms());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        std::vector<term_event> events;
        if (ready == 0) {
            f.decoder.flush(events);
        } else {
            std::uint8_t bytes[256];
            const ssize_t n = ::read(f.tty.fd(), bytes, sizeof bytes);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return -1;  // the terminal has gone
            f.decoder.feed(bytes, static_cast<std::size_t>(n), events);
        }
        handle_events(f, events);
        if (!f.keys.empty()) {
            const int code = f.keys.front();
            f.keys.pop_front();
            return code;
        }
    }
}

void fe_show_cursor(bool shown) { fe().cursor_wanted = shown; }

void fe_write_stdout(const char* text, std::size_t length) {
    std::fflush(stdout);
    (void)!::write(STDOUT_FILENO, text, length);
}

void fe_shutdown(int) {
    term_frontend& f = fe();
    present(f);
    if (!f.tty.is_open()) return;
    if (f.line_open && !f.in_graphics) f.tty.write_all("\r\n");  // leave the shell a fresh line
    f.tty.restore();
}
