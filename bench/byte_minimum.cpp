// The model minimums: a greedy encoder that counts the bytes it would send.
#include "byte_minimum.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace {

constexpr std::size_t never = std::numeric_limits<std::size_t>::max() / 4;
constexpr std::size_t color_spec_bytes = 12;  // rgb:hh/hh/hh

std::size_t digits(long n) {
    std::size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

std::size_t utf8_bytes(char32_t g) { return g < 0x80 ? 1 : g < 0x800 ? 2 : g < 0x10000 ? 3 : 4; }

// The terminal's own value of a private mode.
bool default_mode(int m) { return m == 25 || m == 7; }

// CSI with an optional count: "\033[C" moves one, "\033[5C" five.
std::size_t counted(int n) { return 3 + (n > 1 ? digits(n) : 0); }

// Bytes of one SGR parameter that sets a colour.
std::size_t color_param_bytes(std::uint32_t color, bool foreground) {
    if (color == screen_default_color) return 2;  // 39, 49
    if ((color & 0xFF000000u) == screen_indexed) {
        const int n = static_cast<int>(color & 0xFF);
        if (n < 8) return 2;                      // 3n, 4n
        if (n < 16) return foreground ? 2 : 3;    // 9n, 10n
        return 5 + digits(n);                     // 38;5;n
    }
    return 7 + digits((color >> 16) & 0xFF) + digits((color >> 8) & 0xFF) + digits(color & 0xFF);
}

std::size_t attr_bytes(std::uint8_t from, std::uint8_t to, std::size_t& count) {
    std::size_t bytes = 0;
    for (std::uint8_t bit : {screen_bold, screen_underline, screen_reverse}) {
        if ((from & bit) == (to & bit)) continue;
        bytes += (to & bit) ? 1 : 2;  // 1, 4, 7 on; 22, 24, 27 off
        ++count;
    }
    return bytes;
}

// The cheaper SGR that gives pen what cell c needs; updates pen.
std::size_t pen_cost(screen_cell& pen, const screen_cell& c) {
    const bool fg = screen_fg_shows(c) && pen.fg != c.fg;
    const bool bg = pen.bg != c.bg;
    if (!fg && !bg && pen.attrs == c.attrs) return 0;
    std::size_t count = 0;
    std::size_t step = attr_bytes(pen.attrs, c.attrs, count);
    if (fg) step += color_param_bytes(c.fg, true), ++count;
    if (bg) step += color_param_bytes(c.bg, false), ++count;
    step += 2 + count;  // ESC [ and m, and the separators between
    std::size_t reset_count = 1;  // 0, then what is not the default
    std::size_t reset = 1 + attr_bytes(0, c.attrs, reset_count);
    const bool reset_fg = screen_fg_shows(c) && c.fg != screen_default_color;
    if (reset_fg) reset += color_param_bytes(c.fg, true), ++reset_count;
    if (c.bg != screen_default_color) reset += color_param_bytes(c.bg, false), ++reset_count;
    reset = reset_count == 1 ? 3 : reset + 2 + reset_count;
    if (reset < step) {
        pen = {U' ', reset_fg ? c.fg : screen_default_color, c.bg, c.attrs};
        return reset;
    }
    if (fg) pen.fg = c.fg;
    pen.bg = c.bg;
    pen.attrs = c.attrs;
    return step;
}

struct cursor {
    int row = 0, column = 0;
    bool pending = false;  // the last column was written: the next print wraps
};

// The cheapest move within a row, from column c to C.
std::size_t horizontal(int c, int C) {
    if (c == C) return 0;
    if (C == 0) return 1;                                                        // CR
    return std::min({counted(C + 1), counted(c < C ? C - c : c - C), 1 + counted(C)});  // CHA, CUF/CUB, CR+CUF
}

std::size_t cup(int R, int C) {
    if (C == 0) return R == 0 ? 3 : 3 + digits(R + 1);
    return 4 + digits(R + 1) + digits(C + 1);
}

class painter {
public:
    painter(const screen_model& to, std::vector<screen_cell> base, cursor at, screen_cell pen)
        : to_(to), shown_(std::move(base)), at_(at), pen_(pen) {}

    std::size_t paint() {
        const int columns = to_.columns();
        std::size_t bytes = 0;
        for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
            const screen_cell& want = to_.cells()[i];
            if (screen_same_look(shown_[i], want)) continue;
            bytes += move(i / columns, i % columns);
            bytes += pen_cost(pen_, want);
            bytes += utf8_bytes(want.glyph);
            shown_[i] = {want.glyph, pen_.fg, pen_.bg, pen_.attrs};
            at_.row = i / columns;
            at_.pending = i % columns == columns - 1;
            at_.column = at_.pending ? i % columns : i % columns + 1;
        }
        if (to_.cursor_visible()) bytes += move(to_.cursor_row(), to_.cursor_column());
        return bytes;
    }

private:
    // Printing the cells already shown there, if the pen shows them as they are.
    std::size_t rewrite(int row, int from, int to) const {
        std::size_t bytes = 0;
        for (int c = from; c < to; ++c) {
            const screen_cell& s = shown_[row * to_.columns() + c];
            const screen_cell as_pen{s.glyph, pen_.fg, pen_.bg, pen_.attrs};
            if (!screen_same_look(s, as_pen)) return never;
            bytes += utf8_bytes(s.glyph);
        }
        return bytes;
    }

    std::size_t move(int R, int C) {
        const int last = to_.columns() - 1;
        if (at_.pending && R == at_.row + 1 && C == 0) return 0;  // the wrap goes there
        if (!at_.pending && R == at_.row && C == at_.column) return 0;
        std::size_t best = cup(R, C);
        const int c = at_.pending ? last : at_.column;
        if (R == at_.row) {
            best = std::min(best, horizontal(c, C));
            if (!at_.pending && C > c) best = std::min(best, rewrite(R, c, C));
        } else {
            const int down = R - at_.row;
            const std::size_t vertical = down > 0 ? std::min(counted(down), static_cast<std::size_t>(down))
                                                  : counted(-down);  // LFs or CUD; CUU
            best = std::min(best, vertical + horizontal(c, C));
            best = std::min(best, counted(R + 1) + horizontal(c, C));  // VPA
        }
        at_ = {R, C, false};
        return best;
    }

    const screen_model& to_;
    std::vector<screen_cell> shown_;
    cursor at_;
    screen_cell pen_;
};

// The entries of the terminal's table that cells show.
std::set<int> used_entries(const screen_model& m) {
    std::set<int> used;
    for (const screen_cell& c : m.cells()) {
        if (screen_fg_shows(c) && (c.fg & 0xFF000000u) == screen_indexed) used.insert(c.fg & 0xFF);
        if ((c.bg & 0xFF000000u) == screen_indexed) used.insert(c.bg & 0xFF);
    }
    return used;
}

std::size_t osc4(std::size_t pairs_bytes) { return pairs_bytes == 0 ? 0 : 3 + pairs_bytes + 1; }

}  // namespace

std::size_t minimum_update_bytes(const screen_model& from_screen, const screen_model& to) {
    screen_model from = from_screen;
    if (from.rows() != to.rows() || from.columns() != to.columns()) from.resize(to.rows(), to.columns());
    std::size_t bytes = 0;

    // Private modes; a switch to the other screen clears it.
    bool cleared = false;
    std::set<int> modes;
    for (const auto& [m, on] : from.modes()) modes.insert(m);
    for (const auto& [m, on] : to.modes()) modes.insert(m);
    for (int m : modes) {
        if (to.mode(m, default_mode(m)) == from.mode(m, default_mode(m))) continue;
        bytes += 4 + digits(m);
        cleared |= m == 1049 || m == 1047 || m == 47;
    }

    // The entries the new cells use whose colour the terminal does not have yet.
    std::size_t pairs = 0;
    for (int e : used_entries(to)) {
        const auto want = to.palette().find(e);
        if (want == to.palette().end()) continue;
        const auto have = from.palette().find(e);
        if (have != from.palette().end() && have->second == want->second) continue;
        pairs += 2 + digits(e) + color_spec_bytes;
    }
    bytes += osc4(pairs);

    const std::vector<screen_cell> blank(to.cells().size());
    const cursor at{from.cursor_row(), from.cursor_column(), from.wrap_pending()};
    std::size_t cells = painter(to, cleared ? blank : from.cells(), at, from.pen()).paint();
    if (!cleared) {
        screen_cell pen = from.pen();
        const std::size_t clear = pen_cost(pen, screen_cell{}) + 4;  // ESC [ 2 J in the default colours
        cells = std::min(cells, clear + painter(to, blank, at, pen).paint());
    }
    return bytes + cells;
}

std::size_t minimum_exit_bytes(const screen_model& before, const screen_model& after,
                               const std::map<int, std::string>& reported) {
    // A program that defines only what its screen shows has those to give back.
    std::set<int> to_restore;
    for (int e : used_entries(before))
        if (e >= 16 && after.entries_set().count(e)) to_restore.insert(e);
    for (int e : after.entries_set())
        if (e < 16) to_restore.insert(e);
    std::size_t pairs = 0, resets = 0;
    for (int e : to_restore) {
        const auto known = reported.find(e);
        if (e < 16) {
            const auto left = after.palette().find(e);
            if (left == after.palette().end()) continue;
            screen_model as_reported;
            if (known != reported.end()) as_reported.feed("\033]4;" + std::to_string(e) + ";" + known->second + "\a");
            const auto had = as_reported.palette().find(e);
            if (had == as_reported.palette().end() || had->second != left->second)
                pairs += 2 + digits(e) + color_spec_bytes;
        } else if (known != reported.end()) {
            pairs += 2 + digits(e) + known->second.size();
        } else {
            resets += 1 + digits(e);
        }
    }
    std::size_t bytes = osc4(pairs) + (resets == 0 ? 0 : 5 + resets + 1);  // OSC 104 ; e ... BEL
    for (const auto& [m, on] : before.modes())
        if (on != default_mode(m)) bytes += 4 + digits(m);
    if (!(before.pen() == screen_cell{})) bytes += 3;
    return bytes + after.text_bytes() - before.text_bytes();
}
