// The tty session: the controlling terminal in raw mode, its size, the one pair of
// setup and restore, and the signals, which only raise flags for the key loop.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// The monotonic clock in milliseconds, for every wait on the terminal.
long term_now_ms();

enum class term_kind { xterm, linux_console, konsole, gnu_screen, tmux, other };

// What a signal asked of the loop; taken (and cleared) by term_session::take_signals.
struct term_signals {
    int end = 0;  // a signal whose default ends the process: restore, then end by it
    bool resize = false;
    bool suspend = false;  // Ctrl-Z: restore, stop, and set up again on return
    bool resumed = false;  // continued after a stop the program did not ask for
};

class term_session {
public:
    // Opens the controlling terminal; false when there is none, or TERM is unset or dumb.
    bool open();
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    term_kind kind() const { return kind_; }
    // Readable when a signal has raised a flag: poll it beside the terminal.
    int signal_fd() const;

    // Raw input with the terminal's own signal keys kept: Ctrl-C breaks, Ctrl-Z
    // suspends. False when the terminal refused the settings.
    bool enter_raw();
    bool raw() const;
    std::pair<int, int> size() const;  // rows, columns
    // Bytes the terminal has not yet taken from the output queue.
    int unsent_bytes() const;

    // What is being written now, and the bytes that put the terminal back as it was
    // found once that write is complete. A crash handler completes the write before
    // it restores, so it never cuts a sequence in two. Both stay valid until replaced.
    void set_in_flight(std::string_view bytes);
    void set_written(std::size_t written);
    void set_restore_bytes(std::string bytes);
    // Writes the restore bytes and the saved settings; idempotent.
    void restore();
    // Back to raw mode after a suspension; false when the terminal refused.
    bool resume_raw();

    static term_signals take_signals();
    // Ends the process by sig as its default action would, after restore().
    [[noreturn]] static void end_by(int sig);
    // Stops the process as Ctrl-Z asks; returns when it is continued.
    static void stop_here();

private:
    int fd_ = -1;
    term_kind kind_ = term_kind::other;
};
