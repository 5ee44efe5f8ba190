// Running tinctor-script and parsing the files of its dump.
#include "program_run.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "picture_files.h"
#include "test_files.h"

namespace {

std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<rgb> registers_of(const std::string& path) {
    std::vector<rgb> registers;
    for (const auto& line : lines_of(path)) {
        std::istringstream fields(line);
        int index;
        rgb c{};
        fields >> index >> c.red >> c.green >> c.blue;
        registers.push_back(c);
    }
    return registers;
}

// The screenshot's pixels; empty unless it is a 320 x 200 PNG.
std::vector<std::uint8_t> read_screenshot(const std::string& path) {
    const test_picture p = read_test_png(path);
    return p.width == 320 && p.height == 200 ? p.rgb : std::vector<std::uint8_t>{};
}

}  // namespace

rgb program_result::pixel(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * 320 + x) * 3;
    if (at + 2 >= png_rgb.size()) return {-1, -1, -1};
    return {png_rgb[at], png_rgb[at + 1], png_rgb[at + 2]};
}

std::string program_result::at(int row, int column, int length) const {
    if (row < 1 || row > static_cast<int>(screen.size())) return "<no row>";
    return screen[row - 1].substr(column - 1, length);
}

namespace {

// Forks a child that runs argv (argv[0] the program's path) in cwd once set_up has
// placed its standard streams; the child's pid. execv's vector is made before the fork.
pid_t start_child(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::function<void()>& set_up) {
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        set_up();
        if (::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    return child;
}

// The child's exit status, or 128 and the signal that ended it.
int wait_child(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int run_child(const std::vector<std::string>& argv, const std::string& cwd, const child_streams& streams) {
    return wait_child(start_child(argv, cwd, [&streams] {
        const auto redirect = [](const std::string& path, int flags, int fd) {
            ::dup2(::open(path.empty() ? "/dev/null" : path.c_str(), flags, 0600), fd);
        };
        redirect(streams.in, O_RDONLY, 0);
        redirect(streams.out, O_WRONLY | O_CREAT, 1);
        if (!streams.err.empty()) redirect(streams.err, O_WRONLY | O_CREAT, 2);
    }));
}

terminal_run run_on_terminal(const std::vector<std::string>& argv, const std::string& cwd,
                             const environment_changes& environment) {
    int controller = -1;
    int terminal = -1;
    if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("no pty");
    const pid_t child = start_child(argv, cwd, [controller, terminal, &environment] {
        for (const auto& [name, value] : environment) {
            if (value != nullptr)
                ::setenv(name.c_str(), value, 1);
            else
                ::unsetenv(name.c_str());
        }
        ::close(controller);
        ::dup2(::open("/dev/null", O_RDONLY), 0);
        ::dup2(terminal, 1);
        ::dup2(terminal, 2);
        ::close(terminal);
    });
    ::close(terminal);
    terminal_run r;
    char buffer[4096];
    for (;;) {  // until the child has gone and the pty reports its end
        const ssize_t n = ::read(controller, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(controller);
    r.exit_code = wait_child(child);
    return r;
}

program_result run_program(const std::string& keys, const std::vector<std::string>& args,
                           const run_options& options) {
    scratch_dir dump;
    scratch_dir work;
    std::vector<std::string> argv = {TINCTOR_SCRIPT, "--keys", keys, "--dump", dump.path()};
    if (!options.registers.empty()) {
        std::ofstream out(dump / "start-registers");
        for (const auto& c : options.registers) out << c.red << ' ' << c.green << ' ' << c.blue << '\n';
        argv.insert(argv.end(), {"--registers", dump / "start-registers"});
    }
    if (options.no_mode_19) argv.push_back("--no-mode-19");
    argv.push_back("--");
    argv.insert(argv.end(), args.begin(), args.end());

    program_result r;
    r.exit_code = run_child(argv, options.cwd.empty() ? work.path() : options.cwd, {});
    const std::vector<std::string> code = lines_of(dump / "exit_code");
    if (code.empty() || std::stoi(code[0]) != r.exit_code) r.exit_code = -2;  // the dump disagrees
    r.out = read_text(dump / "stdout");
    r.screen = lines_of(dump / "screen.txt");
    r.text = lines_of(dump / "default.txt");
    r.registers = registers_of(dump / "registers.txt");
    r.registers_mode19 = registers_of(dump / "registers-mode19.txt");
    for (const auto& line : lines_of(dump / "keys.txt")) {
        key_line k{};
        if (std::sscanf(line.c_str(), "key=0x%x cells=%ld pixels=%ld registers=%ld", &k.code, &k.cells,
                        &k.pixels, &k.registers) == 4)
            r.keys.push_back(k);
    }
    r.png_rgb = read_screenshot(dump / "screen.png");
    return r;
}
