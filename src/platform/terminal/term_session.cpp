// Raw mode, the terminal's size, the restore, and the signals: handlers raise flags
// and wake the key loop; only a crash restores from the handler itself.
#include "platform/terminal/term_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// State the signal handlers read: plain data, changed only with signals blocked.
int tty_fd = -1;
int wake_pipe[2] = {-1, -1};
termios saved_settings;
termios raw_settings;
volatile sig_atomic_t raw_active = 0;
const char* volatile in_flight_data = nullptr;
volatile std::size_t in_flight_length = 0;
volatile std::size_t in_flight_written = 0;
std::string restore_text;
const char* volatile restore_data = nullptr;
volatile std::size_t restore_length = 0;

volatile sig_atomic_t pending_end = 0;
volatile sig_atomic_t pending_resize = 0;
volatile sig_atomic_t pending_suspend = 0;
volatile sig_atomic_t pending_resumed = 0;

// Signals whose default action ends the process: the loop restores first.
constexpr int ending_signals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,  SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
// Faults the process cannot come back from: the handler restores, then dies by them.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

class signals_blocked {
public:
    signals_blocked() {
        sigset_t all;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &previous_);
    }
    ~signals_blocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    signals_blocked(const signals_blocked&) = delete;
    signals_blocked& operator=(const signals_blocked&) = delete;

private:
    sigset_t previous_;
};

// Async-signal-safe: write and poll only. Gives up on a terminal that takes nothing
// for limit_ms, so a stuck terminal cannot hold the process forever.
bool write_fully(int fd, const char* data, std::size_t length, int limit_ms) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, data + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, limit_ms) > 0) continue;
        }
        return false;
    }
    return true;
}

void wake() {
    const char byte = 1;
    const int saved_errno = errno;
    (void)!::write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

// Async-signal-safe: the rest of the write in flight, the restore bytes, the settings.
void restore_now() {
    if (!raw_active || tty_fd < 0) return;
    raw_active = 0;
    const char* data = in_flight_data;
    const std::size_t length = in_flight_length;
    const std::size_t written = in_flight_written;
    if (data != nullptr && written < length) write_fully(tty_fd, data + written, length - written, 2000);
    in_flight_data = nullptr;
    if (restore_data != nullptr) write_fully(tty_fd, restore_data, restore_length, 2000);
    ::tcsetattr(tty_fd, TCSAFLUSH, &saved_settings);
}

[[noreturn]] void die_by(int sig) {
    ::signal(sig, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void on_end(int sig) {
    if (!raw_active) die_by(sig);  // nothing to put back: end as the default would
    pending_end = sig;
    wake();
}

void on_crash(int sig) {
    restore_now();
    die_by(sig);
}

void on_winch(int) {
    pending_resize = 1;
    wake();
}

void on_tstp(int) {
    if (!raw_active) {
        ::raise(SIGSTOP);  // nothing to put back first
        return;
    }
    pending_suspend = 1;
    wake();
}

void on_cont(int) {
    pending_resumed = 1;
    wake();
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigfillset(&action.sa_mask);  // no handler runs inside another
    ::sigaction(sig, &action, nullptr);
}

bool make_wake_pipe() {
    if (wake_pipe[0] >= 0) return true;
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    return true;
}

// A stack for the crash handler, so that a stack overflow still restores.
void make_signal_stack() {
    static char stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = stack;
    ss.ss_size = sizeof stack;
    ::sigaltstack(&ss, nullptr);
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

long term_now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

bool term_session::open() {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    if (!::isatty(fd) || ::tcgetattr(fd, &saved_settings) != 0 || !make_wake_pipe()) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    tty_fd = fd;
    kind_ = detect_kind();
    make_signal_stack();
    for (int sig : ending_signals) install(sig, on_end, 0);
    for (int sig : crash_signals) install(sig, on_crash, SA_ONSTACK | SA_RESETHAND);
    install(SIGWINCH, on_winch, SA_RESTART);
    install(SIGTSTP, on_tstp, SA_RESTART);
    install(SIGCONT, on_cont, SA_RESTART);
    return true;
}

int term_session::signal_fd() const { return wake_pipe[0]; }

bool term_session::enter_raw() {
    if (raw_active) return true;
    raw_settings = saved_settings;
    raw_settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw_settings.c_cflag |= CS8;
    raw_settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw_settings.c_cc[VMIN] = 1;
    raw_settings.c_cc[VTIME] = 0;
    return resume_raw();
}

bool term_session::resume_raw() {
    signals_blocked blocked;
    // No flush: keys typed before the program was ready are read as keys.
    if (::tcsetattr(fd_, TCSANOW, &raw_settings) != 0) return false;
    // tcsetattr succeeds when any one change took: check that all of them did.
    termios now{};
    if (::tcgetattr(fd_, &now) != 0 || (now.c_lflag & (ECHO | ICANON)) != 0) {
        ::tcsetattr(fd_, TCSANOW, &saved_settings);
        return false;
    }
    raw_active = 1;
    return true;
}

bool term_session::raw() const { return raw_active; }

std::pair<int, int> term_session::size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {24, 80};
    return {ws.ws_row, ws.ws_col};
}

int term_session::unsent_bytes() const {
    int n = 0;
    if (::ioctl(fd_, TIOCOUTQ, &n) != 0) return 0;
    return n;
}

void term_session::set_in_flight(std::string_view bytes) {
    signals_blocked blocked;
    in_flight_data = bytes.empty() ? nullptr : bytes.data();
    in_flight_length = bytes.size();
    in_flight_written = 0;
}

void term_session::set_written(std::size_t written) {
    in_flight_written = written;  // one word: a handler sees the old count or the new
    if (written >= in_flight_length) {
        signals_blocked blocked;
        in_flight_data = nullptr;
    }
}

void term_session::set_restore_bytes(std::string bytes) {
    signals_blocked blocked;
    restore_text = std::move(bytes);
    restore_data = restore_text.data();
    restore_length = restore_text.size();
}

void term_session::restore() {
    signals_blocked blocked;
    restore_now();
}

term_signals term_session::take_signals() {
    char drain[64];
    while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
    signals_blocked blocked;
    term_signals s;
    s.end = pending_end;
    s.resize = pending_resize;
    s.suspend = pending_suspend;
    s.resumed = pending_resumed;
    pending_resize = 0;
    pending_suspend = 0;
    pending_resumed = 0;
    return s;  // an ending signal stays pending: the program is on its way out
}

void term_session::end_by(int sig) { die_by(sig); }

void term_session::stop_here() {
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(SIGTSTP);  // stops here until fg
    install(SIGTSTP, on_tstp, SA_RESTART);
    pending_resumed = 0;
}
