// Raw mode, the terminal's size and the restore on exit, signal, suspension and crash.
#include "platform/terminal/term_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// State the signal handlers read: plain data, written with signals blocked.
constexpr std::size_t restore_capacity = 8192;
char restore_bytes[restore_capacity];
volatile std::size_t restore_length = 0;
termios saved_settings;
volatile sig_atomic_t have_saved_settings = 0;
volatile sig_atomic_t raw_active = 0;
int tty_fd = -1;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
termios raw_settings;

// Only write(2), so a signal handler may use it too.
void write_fully(int fd, const char* data, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: only write and tcsetattr.
void restore_now() {
    if (!raw_active || tty_fd < 0) return;
    write_fully(tty_fd, restore_bytes, restore_length);
    if (have_saved_settings) ::tcsetattr(tty_fd, TCSAFLUSH, &saved_settings);
    raw_active = 0;
}

void on_fatal(int sig) {
    const int saved_errno = errno;
    if (sig != SIGHUP) restore_now();  // after a hangup there is no terminal to write to
    raw_active = 0;
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved_errno;
}

void on_winch(int) { resized = 1; }

void on_tstp(int) {
    const int saved_errno = errno;
    const bool was_raw = raw_active;
    restore_now();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(SIGTSTP);  // stops here until fg
    struct sigaction again {};
    again.sa_handler = on_tstp;
    sigemptyset(&again.sa_mask);
    ::sigaction(SIGTSTP, &again, nullptr);
    if (was_raw && tty_fd >= 0) {
        ::tcsetattr(tty_fd, TCSAFLUSH, &raw_settings);
        raw_active = 1;
    }
    resumed = 1;
    errno = saved_errno;
}

void on_cont(int) { resumed = 1; }

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

term_kind detect_kind() {
    const char* term = std::getenv("TERM");
    const std::string name = term ? term : "";
    if (name == "linux") return term_kind::linux_console;
    if (std::getenv("KONSOLE_VERSION") != nullptr) return term_kind::konsole;
    if (std::getenv("TMUX") != nullptr) return term_kind::tmux;
    if (std::getenv("STY") != nullptr || name.rfind("screen", 0) == 0) return term_kind::gnu_screen;
    if (std::getenv("XTERM_VERSION") != nullptr) return term_kind::xterm;
    return term_kind::other;
}

}  // namespace

bool term_session::open() {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return false;
    if (!::isatty(fd_) || ::tcgetattr(fd_, &saved_settings) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    tty_fd = fd_;
    have_saved_settings = 1;
    kind_ = detect_kind();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        install(sig, on_fatal, SA_RESETHAND);
    install(SIGWINCH, on_winch, 0);
    install(SIGTSTP, on_tstp, 0);
    install(SIGCONT, on_cont, 0);
    return true;
}

void term_session::enter_raw() {
    raw_settings = saved_settings;
    raw_settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw_settings.c_cflag |= CS8;
    raw_settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw_settings.c_cc[VMIN] = 1;
    raw_settings.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSAFLUSH, &raw_settings);
    raw_active = 1;
}

void term_session::write_all(const std::string& bytes) const { write_fully(fd_, bytes.data(), bytes.size()); }

std::pair<int, int> term_session::size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {24, 80};
    return {ws.ws_row, ws.ws_col};
}

void term_session::set_restore_bytes(const std::string& bytes) {
    sigset_t all, previous;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous);
    const std::size_t n = bytes.size() < restore_capacity ? bytes.size() : restore_capacity;
    std::memcpy(restore_bytes, bytes.data(), n);
    restore_length = n;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void term_session::restore() {
    sigset_t all, previous;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous);
    restore_now();
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool term_session::take_resized() {
    const bool was = resized;
    resized = 0;
    return was;
}

bool term_session::take_resumed() {
    const bool was = resumed;
    resumed = 0;
    return was;
}
