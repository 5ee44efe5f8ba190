// Prints the bytes tinctor sends to a terminal for a full frame and for single keys,
// on the dynamic-palette path and on the 24-bit path, against their budgets.
#include <cstdio>
#include <string>

#include "fake_terminal.h"
#include "terminal_budgets.h"

namespace {

struct measure {
    const char* what;
    std::size_t bytes;
    std::size_t budget;  // 0: none
};

void report(const char* path, const measure* rows, int count, bool& within) {
    std::printf("%s\n", path);
    for (int i = 0; i < count; ++i) {
        const bool ok = rows[i].budget == 0 || rows[i].bytes <= rows[i].budget;
        within &= ok;
        if (rows[i].budget != 0)
            std::printf("  %-12s %6zu bytes  (budget %zu)%s\n", rows[i].what, rows[i].bytes, rows[i].budget,
                        ok ? "" : "  OVER");
        else
            std::printf("  %-12s %6zu bytes\n", rows[i].what, rows[i].bytes);
    }
}

void run_path(bool dynamic, bool& within) {
    fake_terminal_options options;
    options.answer_colors = dynamic;
    fake_terminal t({}, options);
    t.settle_until("\033[?1049h");
    const std::string start = t.since_mark();
    const std::size_t queries_end = start.find("\033[c");
    const std::size_t frame = start.size() - (queries_end == std::string::npos ? 0 : queries_end + 3);
    t.type("+");
    const std::size_t plus = t.since_mark().size();
    t.type("\033[C");
    const std::size_t move = t.since_mark().size();
    t.type("\033[A");
    const std::size_t move_up = t.since_mark().size();
    t.type("i");
    const std::size_t step = t.since_mark().size();
    t.type("s");
    const std::size_t prompt = t.since_mark().size();
    t.type("\r");
    t.since_mark();
    t.type("x");
    const std::size_t dismiss = t.since_mark().size();
    t.type("q");
    t.wait_exit();
    const measure rows[] = {
        {"full frame", frame, budget_full_frame},
        {"+ key", plus, dynamic ? budget_plus_dynamic : budget_plus_24_bit},
        {"right", move, dynamic ? budget_move_dynamic : 0},
        {"up", move_up, dynamic ? budget_move_dynamic : 0},
        {"step key", step, dynamic ? budget_step_dynamic : 0},
        {"save prompt", prompt, 0},
        {"message gone", dismiss, 0},
    };
    report(dynamic ? "dynamic palette (OSC 4)" : "24-bit colour", rows, sizeof rows / sizeof rows[0], within);
}

}  // namespace

int main() {
    bool within = true;
    run_path(true, within);
    run_path(false, within);
    std::printf(within ? "all within budget\n" : "OVER BUDGET\n");
    return within ? 0 : 1;
}
