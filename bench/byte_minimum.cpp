// The model minimums: a greedy encoder that writes the bytes it counts, so that what
// it counts can be replayed on a screen model and seen to work.
#include "byte_minimum.h"

#include <cstdio>
#include <set>
#include <vector>

namespace {

// The terminal's own value of a private mode.
bool default_mode(int m) { return m == 25 || m == 7; }

std::string shorter(std::string a, std::string b) { return b.size() < a.size() ? b : a; }

// CSI with a count that may be left out when it is 1: "\033[C" moves one, "\033[5C" five.
std::string counted(int n, char final_byte) {
    return "\033[" + (n > 1 ? std::to_string(n) : std::string()) + final_byte;
}

void append_utf8(std::string& out, char32_t g) {
    if (g < 0x80) {
        out += static_cast<char>(g);
    } else if (g < 0x800) {
        out += static_cast<char>(0xC0 | (g >> 6));
        out += static_cast<char>(0x80 | (g & 0x3F));
    } else if (g < 0x10000) {
        out += static_cast<char>(0xE0 | (g >> 12));
        out += static_cast<char>(0x80 | ((g >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (g & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (g >> 18));
        out += static_cast<char>(0x80 | ((g >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((g >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (g & 0x3F));
    }
}

std::string color_spec(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "rgb:%02x/%02x/%02x", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return text;
}

// The SGR parameter that sets a colour.
std::string color_param(std::uint32_t color, bool foreground) {
    const std::string base = foreground ? "3" : "4";
    if (color == screen_default_color) return base + "9";
    if ((color & 0xFF000000u) == screen_indexed) {
        const int n = static_cast<int>(color & 0xFF);
        if (n < 8) return base + std::to_string(n);
        if (n < 16) return (foreground ? "9" : "10") + std::to_string(n - 8);
        return base + "8;5;" + std::to_string(n);
    }
    return base + "8;2;" + std::to_string((color >> 16) & 0xFF) + ";" + std::to_string((color >> 8) & 0xFF) +
           ";" + std::to_string(color & 0xFF);
}

void attr_params(std::uint8_t from, std::uint8_t to, std::vector<std::string>& params) {
    const struct {
        std::uint8_t bit;
        const char *on, *off;
    } attrs[] = {{screen_bold, "1", "22"}, {screen_underline, "4", "24"}, {screen_reverse, "7", "27"}};
    for (const auto& a : attrs)
        if ((from & a.bit) != (to & a.bit)) params.push_back((to & a.bit) ? a.on : a.off);
}

std::string sgr(const std::vector<std::string>& params) {
    std::string out = "\033[";
    for (std::size_t i = 0; i < params.size(); ++i) out += (i ? ";" : "") + params[i];
    return out + "m";
}

// The shorter SGR that gives pen what cell c needs, changing the pen: the changes
// alone, or a reset and what is not the default.
std::string pen_change(screen_cell& pen, const screen_cell& c) {
    const bool fg = screen_fg_shows(c) && pen.fg != c.fg;
    const bool bg = pen.bg != c.bg;
    if (!fg && !bg && pen.attrs == c.attrs) return {};
    std::vector<std::string> changes;
    attr_params(pen.attrs, c.attrs, changes);
    if (fg) changes.push_back(color_param(c.fg, true));
    if (bg) changes.push_back(color_param(c.bg, false));
    std::vector<std::string> reset = {"0"};
    attr_params(0, c.attrs, reset);
    const bool reset_fg = screen_fg_shows(c) && c.fg != screen_default_color;
    if (reset_fg) reset.push_back(color_param(c.fg, true));
    if (c.bg != screen_default_color) reset.push_back(color_param(c.bg, false));
    const std::string by_reset = reset.size() == 1 ? "\033[m" : sgr(reset);
    const std::string by_change = sgr(changes);
    if (by_reset.size() < by_change.size()) {
        pen = {U' ', reset_fg ? c.fg : screen_default_color, c.bg, c.attrs};
        return by_reset;
    }
    if (fg) pen.fg = c.fg;
    pen.bg = c.bg;
    pen.attrs = c.attrs;
    return by_change;
}

struct cursor {
    int row = 0, column = 0;
    bool pending = false;  // the last column was written: the next print wraps
};

// The cheapest move within a row, from column c to C.
std::string horizontal(int c, int C) {
    if (c == C) return {};
    if (C == 0) return "\r";
    std::string best = counted(C + 1, 'G');
    best = shorter(best, c < C ? counted(C - c, 'C') : counted(c - C, 'D'));
    return shorter(best, "\r" + counted(C, 'C'));
}

std::string cup(int R, int C) {
    if (C == 0) return R == 0 ? "\033[H" : "\033[" + std::to_string(R + 1) + "H";
    return "\033[" + std::to_string(R + 1) + ";" + std::to_string(C + 1) + "H";
}

class painter {
public:
    painter(const screen_model& to, std::vector<screen_cell> base, cursor at, screen_cell pen)
        : to_(to), shown_(std::move(base)), at_(at), pen_(pen) {}

    std::string paint() {
        const int columns = to_.columns();
        std::string out;
        for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
            const screen_cell& want = to_.cells()[i];
            if (screen_same_look(shown_[i], want)) continue;
            out += move(i / columns, i % columns);
            out += pen_change(pen_, want);
            append_utf8(out, want.glyph);
            shown_[i] = {want.glyph, pen_.fg, pen_.bg, pen_.attrs};
            at_.row = i / columns;
            at_.pending = i % columns == columns - 1;
            at_.column = at_.pending ? i % columns : i % columns + 1;
        }
        if (to_.cursor_visible()) out += move(to_.cursor_row(), to_.cursor_column());
        return out;
    }

private:
    // Printing the cells already shown there again, if the pen shows them as they are.
    bool rewrite(int row, int from, int to, std::string& out) const {
        for (int c = from; c < to; ++c) {
            const screen_cell& s = shown_[row * to_.columns() + c];
            if (!screen_same_look(s, {s.glyph, pen_.fg, pen_.bg, pen_.attrs})) return false;
            append_utf8(out, s.glyph);
        }
        return true;
    }

    std::string move(int R, int C) {
        const int last = to_.columns() - 1;
        if (at_.pending && R == at_.row + 1 && C == 0) return {};  // the wrap goes there
        if (!at_.pending && R == at_.row && C == at_.column) return {};
        std::string best = cup(R, C);
        const int c = at_.pending ? last : at_.column;
        if (R == at_.row) {
            best = shorter(best, horizontal(c, C));
            std::string again;
            if (!at_.pending && C > c && rewrite(R, c, C, again)) best = shorter(best, again);
        } else {
            const int down = R - at_.row;
            const std::string vertical =
                down > 0 ? shorter(std::string(static_cast<std::size_t>(down), '\n'), counted(down, 'B'))
                         : counted(-down, 'A');
            best = shorter(best, vertical + horizontal(c, C));
            best = shorter(best, counted(R + 1, 'd') + horizontal(c, C));  // VPA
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

std::string private_mode(int m, bool on) { return "\033[?" + std::to_string(m) + (on ? "h" : "l"); }

}  // namespace

std::string minimum_update(const screen_model& from_screen, const screen_model& to) {
    screen_model from = from_screen;
    if (from.rows() != to.rows() || from.columns() != to.columns()) from.resize(to.rows(), to.columns());
    std::string out;

    // Private modes; a switch to the other screen clears it.
    bool cleared = false;
    std::set<int> modes;
    for (const auto& [m, on] : from.modes()) modes.insert(m);
    for (const auto& [m, on] : to.modes()) modes.insert(m);
    for (int m : modes) {
        const bool on = to.mode(m, default_mode(m));
        if (on == from.mode(m, default_mode(m))) continue;
        out += private_mode(m, on);
        cleared |= m == 1049 || m == 1047 || m == 47;
    }

    // The entries the new cells show whose colour the terminal does not have yet.
    std::string pairs;
    for (int e : used_entries(to)) {
        const auto want = to.palette().find(e);
        if (want == to.palette().end()) continue;
        const auto have = from.palette().find(e);
        if (have != from.palette().end() && have->second == want->second) continue;
        pairs += ";" + std::to_string(e) + ";" + color_spec(want->second);
    }
    if (!pairs.empty()) out += "\033]4" + pairs + "\a";

    const std::vector<screen_cell> blank(to.cells().size());
    const cursor at{from.cursor_row(), from.cursor_column(), from.wrap_pending()};
    std::string cells = painter(to, cleared ? blank : from.cells(), at, from.pen()).paint();
    if (!cleared) {
        screen_cell pen = from.pen();
        std::string clear = pen_change(pen, screen_cell{}) + "\033[2J";  // in the default colours
        clear += painter(to, blank, at, pen).paint();
        cells = shorter(cells, clear);
    }
    return out + cells;
}

std::size_t minimum_update_bytes(const screen_model& from, const screen_model& to) {
    return minimum_update(from, to).size();
}

std::string minimum_exit_sequences(const screen_model& before, const screen_model& after,
                                   const std::map<int, std::string>& reported) {
    // A program that defines only what its screen shows has only those to give back.
    std::set<int> to_restore;
    for (int e : used_entries(before))
        if (e >= 16 && after.entries_set().count(e)) to_restore.insert(e);
    for (int e : after.entries_set())
        if (e < 16) to_restore.insert(e);
    std::string pairs, resets;
    for (int e : to_restore) {
        const auto known = reported.find(e);
        if (e < 16) {
            const auto left = after.palette().find(e);
            if (left == after.palette().end()) continue;
            screen_model as_reported;
            if (known != reported.end())
                as_reported.feed("\033]4;" + std::to_string(e) + ";" + known->second + "\a");
            const auto had = as_reported.palette().find(e);
            if (had == as_reported.palette().end() || had->second != left->second)
                pairs += ";" + std::to_string(e) + ";" + color_spec(left->second);
        } else if (known != reported.end()) {
            pairs += ";" + std::to_string(e) + ";" + known->second;
        } else {
            resets += ";" + std::to_string(e);
        }
    }
    std::string out;
    if (!pairs.empty()) out += "\033]4" + pairs + "\a";
    if (!resets.empty()) out += "\033]104" + resets + "\a";
    if (!(before.pen() == screen_cell{})) out += "\033[m";
    for (const auto& [m, on] : before.modes())
        if (on != default_mode(m)) out += private_mode(m, default_mode(m));
    return out;
}

std::size_t minimum_exit_bytes(const screen_model& before, const screen_model& after,
                               const std::map<int, std::string>& reported) {
    return minimum_exit_sequences(before, after, reported).size() + after.text_bytes() - before.text_bytes();
}
