// The colour query and its answers.
#include "platform/terminal/term_color_query.h"

void term_color_query::ask(std::string& out, const std::bitset<vga_registers>& entries, long now_ms,
                           bool through_screen) {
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
    waiting_ = true;
    asked_at_ = now_ms;
}

void term_color_query::take(const term_event& event) {
    if (event.kind == term_event::device_attributes) {
        waiting_ = false;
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
