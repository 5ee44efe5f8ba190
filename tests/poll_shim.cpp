// Loaded into tinctor by the safety tests (LD_PRELOAD): at the first poll after the
// file named by TINCTOR_TEST_TRIGGER appears, it does what the file says before the
// poll begins: "term" raises SIGTERM, so the signal lands outside any wait, as when
// it arrives while a frame is built; "overflow" overflows the stack.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

volatile char sink;

// Never a tail call, so that every level takes its own kilobyte of stack; it ends
// only when the stack does (the depth test is there for the compiler's sake).
__attribute__((noinline, optimize("O0"))) int overflow(int depth) {
    volatile char pad[1024];
    pad[depth % sizeof pad] = static_cast<char>(depth);
    if (depth == -1) return 0;
    return overflow(depth + 1) + pad[0] + sink;
}

}  // namespace

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
    using poll_call = int (*)(pollfd*, nfds_t, int);
    static const auto real = reinterpret_cast<poll_call>(::dlsym(RTLD_NEXT, "poll"));
    if (const char* trigger = std::getenv("TINCTOR_TEST_TRIGGER")) {
        const int fd = ::open(trigger, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char what[16] = {};
            (void)!::read(fd, what, sizeof what - 1);
            ::close(fd);
            ::unlink(trigger);
            if (std::strncmp(what, "term", 4) == 0) ::raise(SIGTERM);
            if (std::strncmp(what, "overflow", 8) == 0) sink = static_cast<char>(overflow(0));
        }
    }
    return real(fds, count, timeout);
}
