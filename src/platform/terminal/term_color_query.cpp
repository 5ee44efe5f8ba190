// The colour query and its answers.
#include "platform/terminal/term_color_query.h"

void term_color_query::ask(std::string& out, const std::bitset<vga_registers>& entries, long now_ms,
                           bool through_screen) {
    through_screen_ = through_screen;
    bool any = false;
    for (int i = 0; i < vga_registers; ++i) {
        if (!entries[i] || asked_[i]) continue;
        if (through_screen) out += "\033P";
        out += "\033]4;" + std::to_string(i) + ";?\a";
        if (through_screen) out += "\033\\";
        asked_.set(i);
        order_[asked_count_++] = i;
        any = true;
    }
    if (!any) return;
    out += "\033[c";
    ++attributes_due_;
    asked_at_ = now_ms;
}

void term_color_query::ask_again_through_screen(std::string& out, long now_ms) {
    if (through_screen_) return;
    std::bitset<vga_registers> unknown;
    for (int i = 0; i < vga_registers; ++i)
        if (asked_[i] && !colors_[i].known) unknown.set(i);
    asked_ &= ~unknown;
    asked_count_ = 0;  // index-less replies answer the entries in their new order
    for (int i = 0; i < vga_registers; ++i)
        if (asked_[i]) order_[asked_count_++] = i;
    next_unnamed_ = asked_count_;
    ask(out, unknown, now_ms, true);
}

void term_color_query::take(const term_event& event) {
    if (event.kind == term_event::device_attributes) {
        if (attributes_due_ > 0) --attributes_due_;
        attributes_seen_ = true;
        return;
    }
    if (event.kind != term_event::palette_reply) return;
    int index = event.index;
    if (index < 0) {
        if (next_unnamed_ >= asked_count_) return;
        index = order_[next_unnamed_];
    }
    if (index < 0 || index >= vga_registers) return;
    for (int k = 0; k < asked_count_; ++k)
        if (order_[k] == index) next_unnamed_ = k + 1;
    colors_[index] = {true, event.color, event.reported};
    answered_any_ = true;
}

bool term_color_query::all_known(const std::bitset<vga_registers>& entries) const {
    for (int i = 0; i < vga_registers; ++i)
        if (entries[i] && !colors_[i].known) return false;
    return true;
}
