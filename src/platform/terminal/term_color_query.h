// Asking the terminal for its colours: OSC 4 queries for the entries wanted, then a
// device-attributes query whose answer says that every answer has come.
#pragma once

#include <array>
#include <bitset>
#include <string>

#include "platform/terminal/term_input.h"
#include "platform/vga/vga_device.h"

struct term_reported_color {
    bool known = false;
    vga_rgb color{};       // in six-bit components
    std::string reported;  // as the terminal wrote it, "rgb:..."
};

class term_color_query {
public:
    // Appends the queries for the entries not asked before, then DA1. Inside GNU
    // screen each query goes through to the terminal outside in a DCS string of its
    // own; screen answers DA1 itself.
    void ask(std::string& out, const std::bitset<vga_registers>& entries, long now_ms,
             bool through_screen = false);
    // Asks again, through GNU screen, for what was asked outside it and is not known:
    // for when the terminal turns out to be screen after all. Appends nothing when the
    // queries went through screen already.
    void ask_again_through_screen(std::string& out, long now_ms);
    bool asked_through_screen() const { return through_screen_; }
    // Takes a reply the decoder found; index-less replies (as tmux gives them) are
    // taken as answering the entries in the order they were asked.
    void take(const term_event& event);

    // A query is out whose device-attributes answer has not come.
    bool waiting() const { return attributes_due_ > 0; }
    long asked_at_ms() const { return asked_at_; }
    bool attributes_seen() const { return attributes_seen_; }
    bool answered_any() const { return answered_any_; }
    bool asked(int entry) const { return asked_[entry]; }
    const term_reported_color& entry(int index) const { return colors_[index]; }
    bool all_known(const std::bitset<vga_registers>& entries) const;
    // The terminal is taken to answer no more: what has not come will not.
    void give_up() { attributes_due_ = 0; }
    // Bytes came from the terminal while answers were due: it may be slow, not silent.
    void heard(long now_ms) { heard_at_ = now_ms; }
    long heard_at_ms() const { return heard_at_ > asked_at_ ? heard_at_ : asked_at_; }

private:
    std::array<term_reported_color, vga_registers> colors_{};
    std::bitset<vga_registers> asked_;
    std::array<int, vga_registers> order_{};  // entries in the order asked
    int asked_count_ = 0;
    int next_unnamed_ = 0;    // position in order_ of the next index-less reply
    int attributes_due_ = 0;  // device-attributes answers due, one a query
    bool through_screen_ = false;
    bool attributes_seen_ = false;
    bool answered_any_ = false;
    long asked_at_ = 0;
    long heard_at_ = 0;
};
