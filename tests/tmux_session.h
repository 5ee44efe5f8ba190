// A tmux server of its own running a plain shell, for driving tinctor as a user would.
#pragma once

#include <string>
#include <vector>

class tmux_session {
public:
    tmux_session(const std::string& cwd, int columns = 80, int rows = 25);
    ~tmux_session();

    // tmux send-keys with each argument as one key name or text.
    void send(const std::vector<std::string>& keys) const;
    // Types a shell command line and Enter.
    void run(const std::string& command_line) const;
    std::vector<std::string> screen() const;
    std::string screen_text() const;
    // Waits up to seconds for text to be on the screen.
    bool wait_for(const std::string& text, double seconds = 5) const;
    bool wait_gone(const std::string& text, double seconds = 5) const;
    void resize(int columns, int rows) const;

private:
    std::string tmux(const std::string& arguments) const;
    std::string socket_;
};
