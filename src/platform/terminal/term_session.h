// The tty session: the controlling terminal in raw mode, its size, and a restore
// that runs on every way out, signals included.
#pragma once

#include <string>
#include <utility>

enum class term_kind { xterm, linux_console, konsole, gnu_screen, tmux, other };

class term_session {
public:
    // Opens the controlling terminal; false when there is none, or TERM is unset or dumb.
    bool open();
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    term_kind kind() const { return kind_; }

    // Raw input with the terminal's own signal keys kept: Ctrl-C breaks, Ctrl-Z suspends.
    void enter_raw();
    void write_all(const std::string& bytes) const;
    std::pair<int, int> size() const;  // rows, columns

    // The bytes that put the terminal back as it was found, written by restore().
    // Only ever written whole, so they can be used from a signal handler.
    void set_restore_bytes(const std::string& bytes);
    // Idempotent: writes the restore bytes and the saved terminal settings.
    void restore();

    // Set by SIGWINCH and by the return from a suspension; reading clears them.
    static bool take_resized();
    static bool take_resumed();

private:
    int fd_ = -1;
    term_kind kind_ = term_kind::other;
};
