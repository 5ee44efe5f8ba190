// Driving tmux through its command line.
#include "tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string output_of(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace

tmux_session::tmux_session(const std::string& cwd, int columns, int rows)
    : socket_("tinctor-test-" + std::to_string(::getpid()) + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
         quoted(cwd) + " " +
         quoted("env -i PATH=/usr/bin:/bin HOME=/tmp TERM=tmux-256color PS1='$ ' bash --norc --noprofile"));
    tmux("set-option -g status off");
    wait_for("$");
}

tmux_session::~tmux_session() { tmux("kill-server"); }

std::string tmux_session::tmux(const std::string& arguments) const {
    return output_of("tmux -f /dev/null -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void tmux_session::send(const std::vector<std::string>& keys) const {
    std::string arguments = "send-keys -t 0";
    for (const auto& k : keys) arguments += " " + quoted(k);
    tmux(arguments);
}

void tmux_session::run(const std::string& command_line) const {
    tmux("send-keys -t 0 -l " + quoted(command_line));
    send({"Enter"});
}

std::vector<std::string> tmux_session::screen() const {
    std::vector<std::string> lines;
    std::istringstream in(tmux("capture-pane -p -t 0"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string tmux_session::screen_text() const { return tmux("capture-pane -p -t 0"); }

bool tmux_session::wait_for(const std::string& text, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (screen_text().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
}

bool tmux_session::wait_gone(const std::string& text, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (screen_text().find(text) == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
}

void tmux_session::resize(int columns, int rows) const {
    tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}
