// The running terminal, opened and written as the editor's front end does.
#include "palette_tool/terminal_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "palette_tool/tool.h"
#include "platform/terminal/term_session.h"

void open_terminal(const char* command) {
    if (!term_session_open())
        input_error(std::string(command) +
                    " needs a terminal: there is no /dev/tty, or TERM is unset or dumb");
    if (!term_session_enter_raw()) {
        term_session_restore();
        input_error(std::string(command) + ": the terminal refused raw mode");
    }
}

bool write_terminal(const std::string& bytes) {
    const long until = term_now_ms() + 1000;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(term_session_fd(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        const long left = until - term_now_ms();
        if (left <= 0) return false;
        pollfd p = {term_session_fd(), POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
    return true;
}

vga_device::palette registers_of(const palette& colors) {
    vga_device::palette registers{};
    for (std::size_t i = 0; i < colors.size(); ++i)
        registers[i] = {colors[i].red, colors[i].green, colors[i].blue};
    return registers;
}
