// The model minimums: a greedy encoder that writes the bytes it counts, so that what
// it counts can be replayed on the terminal model and seen to work.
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

std::string color_spec(model_rgb c) {
    char text[16];
    std::snprintf(text, sizeof text, "rgb:%02x/%02x/%02x", c.red, c.green, c.blue);
    return text;
}

// The SGR parameter that sets a colour.
std::string color_param(const color_ref& color, bool foreground) {
    const std::string base = foreground ? "3" : "4";
    if (color.what == color_ref::kind::default_color) return base + "9";
    if (color.what == color_ref::kind::indexed) {
        const int n = color.index;
        if (n < 8) return base + std::to_string(n);
        if (n < 16) return (foreground ? "9" : "10") + std::to_string(n - 8);
        return base + "8;5;" + std::to_string(n);
    }
    return base + "8;2;" + std::to_string(color.rgb.red) + ";" + std::to_string(color.rgb.green) + ";" +
           std::to_string(color.rgb.blue);
}

// The SGR parameters that take the attributes of from to those of to.
void attr_params(const model_cell& from, const model_cell& to, std::vector<std::string>& params) {
    const struct {
        bool model_cell::*attr;
        const char *on, *off;
    } attrs[] = {{&model_cell::bold, "1", "22"},
                 {&model_cell::underline, "4", "24"},
                 {&model_cell::reverse, "7", "27"}};
    for (const auto& a : attrs)
        if (from.*a.attr != to.*a.attr) params.push_back(to.*a.attr ? a.on : a.off);
}

bool same_attrs(const model_cell& a, const model_cell& b) {
    return a.bold == b.bold && a.underline == b.underline && a.reverse == b.reverse;
}

// A cell as the pen prints ch.
model_cell printed(char32_t ch, const model_cell& pen) {
    model_cell c = pen;
    c.ch = ch;
    return c;
}

std::string sgr(const std::vector<std::string>& params) {
    std::string out = "\033[";
    for (std::size_t i = 0; i < params.size(); ++i) out += (i ? ";" : "") + params[i];
    return out + "m";
}

// The shorter SGR that gives pen what cell c needs, changing the pen: the changes
// alone, or a reset and what is not the default.
std::string pen_change(model_cell& pen, const model_cell& c) {
    const bool fg = foreground_shows(c) && pen.fg != c.fg;
    const bool bg = pen.bg != c.bg;
    if (!fg && !bg && same_attrs(pen, c)) return {};
    std::vector<std::string> changes;
    attr_params(pen, c, changes);
    if (fg) changes.push_back(color_param(c.fg, true));
    if (bg) changes.push_back(color_param(c.bg, false));
    std::vector<std::string> reset = {"0"};
    attr_params(model_cell{}, c, reset);
    const bool reset_fg = foreground_shows(c) && c.fg != color_ref{};
    if (reset_fg) reset.push_back(color_param(c.fg, true));
    if (c.bg != color_ref{}) reset.push_back(color_param(c.bg, false));
    const std::string by_reset = reset.size() == 1 ? "\033[m" : sgr(reset);
    const std::string by_change = sgr(changes);
    if (by_reset.size() < by_change.size()) {
        pen = c;
        pen.ch = U' ';
        if (!reset_fg) pen.fg = {};
        return by_reset;
    }
    if (fg) pen.fg = c.fg;
    pen.bg = c.bg;
    pen.bold = c.bold;
    pen.underline = c.underline;
    pen.reverse = c.reverse;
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
    painter(const terminal_model& to, std::vector<model_cell> base, cursor at, model_cell pen)
        : to_(to), shown_(std::move(base)), at_(at), pen_(pen) {}

    std::string paint() {
        const int columns = to_.columns();
        std::string out;
        for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
            const model_cell& want = to_.cells()[i];
            if (cells_look_alike(shown_[i], want)) continue;
            out += move(i / columns, i % columns);
            out += pen_change(pen_, want);
            append_utf8(out, want.ch);
            shown_[i] = printed(want.ch, pen_);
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
            const model_cell& s = shown_[row * to_.columns() + c];
            if (!cells_look_alike(s, printed(s.ch, pen_))) return false;
            append_utf8(out, s.ch);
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

    const terminal_model& to_;
    std::vector<model_cell> shown_;
    cursor at_;
    model_cell pen_;
};

// The entries of the terminal's table that cells show.
std::set<int> used_entries(const terminal_model& m) {
    std::set<int> used;
    for (const model_cell& c : m.cells()) {
        if (foreground_shows(c) && c.fg.what == color_ref::kind::indexed) used.insert(c.fg.index);
        if (c.bg.what == color_ref::kind::indexed) used.insert(c.bg.index);
    }
    return used;
}

// Every entry an OSC 4 set at some time.
std::set<int> entries_ever_set(const terminal_model& m) {
    std::set<int> set;
    for (const std::vector<int>& entries : m.color_sets()) set.insert(entries.begin(), entries.end());
    return set;
}

std::string private_mode(int m, bool on) { return "\033[?" + std::to_string(m) + (on ? "h" : "l"); }

}  // namespace

std::string minimum_update(const terminal_model& from_screen, const terminal_model& to) {
    terminal_model from = from_screen;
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
        if (!to.entry_set(e)) continue;
        const model_rgb want = to.palette()[static_cast<std::size_t>(e)];
        if (from.entry_set(e) && from.palette()[static_cast<std::size_t>(e)] == want) continue;
        pairs += ";" + std::to_string(e) + ";" + color_spec(want);
    }
    if (!pairs.empty()) out += "\033]4" + pairs + "\a";

    const std::vector<model_cell> blank(to.cells().size());
    const cursor at{from.cursor_row(), from.cursor_column(), from.wrap_pending()};
    std::string cells = painter(to, cleared ? blank : from.cells(), at, from.pen()).paint();
    if (!cleared) {
        model_cell pen = from.pen();
        std::string clear = pen_change(pen, model_cell{}) + "\033[2J";  // in the default colours
        clear += painter(to, blank, at, pen).paint();
        cells = shorter(cells, clear);
    }
    return out + cells;
}

std::size_t minimum_update_bytes(const terminal_model& from, const terminal_model& to) {
    return minimum_update(from, to).size();
}

std::string minimum_exit_sequences(const terminal_model& before, const terminal_model& after,
                                   const std::map<int, std::string>& reported) {
    // A program that defines only what its screen shows has only those to give back.
    const std::set<int> ever_set = entries_ever_set(after);
    std::set<int> to_restore;
    for (int e : used_entries(before))
        if (e >= 16 && ever_set.count(e)) to_restore.insert(e);
    for (int e : ever_set)
        if (e < 16) to_restore.insert(e);
    std::string pairs, resets;
    for (int e : to_restore) {
        const auto known = reported.find(e);
        if (e < 16) {
            if (!after.entry_set(e)) continue;
            const model_rgb left = after.palette()[static_cast<std::size_t>(e)];
            terminal_model as_reported(after.traits());
            if (known != reported.end())
                as_reported.feed("\033]4;" + std::to_string(e) + ";" + known->second + "\a");
            if (!as_reported.entry_set(e) || as_reported.palette()[static_cast<std::size_t>(e)] != left)
                pairs += ";" + std::to_string(e) + ";" + color_spec(left);
        } else if (known != reported.end()) {
            pairs += ";" + std::to_string(e) + ";" + known->second;
        } else {
            resets += ";" + std::to_string(e);
        }
    }
    std::string out;
    if (!pairs.empty()) out += "\033]4" + pairs + "\a";
    if (!resets.empty()) out += "\033]104" + resets + "\a";
    if (!(before.pen() == model_cell{})) out += "\033[m";
    for (const auto& [m, on] : before.modes())
        if (on != default_mode(m)) out += private_mode(m, default_mode(m));
    return out;
}

std::size_t minimum_exit_bytes(const terminal_model& before, const terminal_model& after,
                               const std::map<int, std::string>& reported) {
    return minimum_exit_sequences(before, after, reported).size() + after.text_bytes() - before.text_bytes();
}
