// The renderer's time per present, in-process, for the editor's commonest keys and
// an idle present, as medians and as ratios to a full redraw measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor_session.h"
#include "platform/terminal/term_render.h"

namespace {

constexpr int repeats = 3000;

struct setup {
    editor_session editor;
    term_renderer renderer;
    std::string out;

    explicit setup(bool dynamic)
        : renderer(term_render_options{dynamic ? term_color_path::dynamic : term_color_path::direct, true}) {
        renderer.set_size(25, 80);
        present();
    }
    void present() { render(editor.take_damage()); }
    void render(const vga_damage& damage) {
        out.clear();
        renderer.render(editor.device(), damage, out);
    }
};

// Median nanoseconds of one present after action.
double median_ns(setup& s, const std::function<void()>& action) {
    std::vector<double> times;
    times.reserve(repeats);
    for (int i = 0; i < repeats; ++i) {
        action();
        const vga_damage damage = s.editor.take_damage();  // the seam's work, not the renderer's
        const auto t0 = std::chrono::steady_clock::now();
        s.render(damage);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    std::nth_element(times.begin(), times.begin() + repeats / 2, times.end());
    return times[repeats / 2];
}

void run_path(bool dynamic) {
    setup s(dynamic);
    const double full = median_ns(s, [&] { s.renderer.invalidate(); });
    struct row {
        const char* what;
        std::function<void()> action;
    };
    const row rows[] = {
        {"+ key", [&] { s.editor.key(editor_plus); }},
        {"right", [&] { s.editor.key(editor_right); }},
        {"step key", [&] { s.editor.key(editor_step_up); }},
        {"idle", [] {}},
    };
    std::printf("%s\n  %-10s %10.2f us  (anchor)\n", dynamic ? "dynamic palette (OSC 4)" : "24-bit colour",
                "full frame", full / 1000);
    for (const row& r : rows) {
        const double t = median_ns(s, r.action);
        std::printf("  %-10s %10.2f us  %8.4f x full frame\n", r.what, t / 1000, t / full);
    }
}

}  // namespace

int main() {
    run_path(true);
    run_path(false);
    return 0;
}
