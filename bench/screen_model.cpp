// The screen model: a byte-at-a-time parser of the sequences xterm and its kind accept,
// applied to a grid of cells.
#include "screen_model.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::vector<int> split_params(const std::string& text) {
    std::vector<int> params;
    std::size_t start = 0;
    if (text.empty()) return params;
    for (;;) {
        const std::size_t end = text.find(';', start);
        params.push_back(std::atoi(text.substr(start, end - start).c_str()));
        if (end == std::string::npos) return params;
        start = end + 1;
    }
}

int param(const std::vector<int>& params, std::size_t i, int fallback) {
    return i < params.size() && params[i] != 0 ? params[i] : fallback;
}

// 0xRRGGBB of "rgb:h/h/h" (1 to 4 hex digits a component) or "#rrggbb"; -1 if neither.
long parse_color_spec(const std::string& spec) {
    if (spec.size() == 7 && spec[0] == '#') return std::strtol(spec.c_str() + 1, nullptr, 16);
    if (spec.rfind("rgb:", 0) != 0) return -1;
    long rgb = 0;
    std::size_t at = 4;
    for (int component = 0; component < 3; ++component) {
        const std::size_t end = component < 2 ? spec.find('/', at) : spec.size();
        if (end == std::string::npos || end == at || end - at > 4) return -1;
        const long value = std::strtol(spec.substr(at, end - at).c_str(), nullptr, 16);
        const long top = (1L << (4 * (end - at))) - 1;
        rgb = rgb << 8 | (value * 255 + top / 2) / top;
        at = end + 1;
    }
    return rgb;
}

}  // namespace

bool screen_fg_shows(const screen_cell& c) {
    return c.glyph != U' ' || (c.attrs & (screen_underline | screen_reverse));
}

bool screen_same_look(const screen_cell& a, const screen_cell& b) {
    return a.glyph == b.glyph && a.bg == b.bg && a.attrs == b.attrs && (!screen_fg_shows(a) || a.fg == b.fg);
}

screen_model::screen_model(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)), bottom_(rows - 1) {}

void screen_model::resize(int rows, int columns) {
    std::vector<screen_cell> cells(static_cast<std::size_t>(rows * columns));
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(columns, columns_); ++c) cells[r * columns + c] = at(r, c);
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    top_ = 0;
    bottom_ = rows - 1;
    row_ = std::min(row_, rows - 1);
    column_ = std::min(column_, columns - 1);
    wrap_pending_ = false;
}

bool screen_model::mode(int number, bool initial) const {
    const auto found = modes_.find(number);
    return found == modes_.end() ? initial : found->second;
}

std::uint32_t screen_model::resolve(std::uint32_t color) const {
    if ((color & 0xFF000000u) != screen_indexed) return color;
    const auto found = palette_.find(static_cast<int>(color & 0xFF));
    return found == palette_.end() ? color : (screen_direct | found->second);
}

bool screen_model::looks_like(const screen_model& other) const {
    if (rows_ != other.rows_ || columns_ != other.columns_) return false;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        screen_cell a = cells_[i], b = other.cells_[i];
        a.fg = resolve(a.fg);
        a.bg = resolve(a.bg);
        b.fg = other.resolve(b.fg);
        b.bg = other.resolve(b.bg);
        if (!screen_same_look(a, b)) return false;
    }
    return true;
}

std::string screen_model::row_text(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) {
        const char32_t g = at(row, c).glyph;
        text += g < 0x80 ? static_cast<char>(g) : '#';
    }
    return text;
}

void screen_model::feed(std::string_view bytes) {
    for (const char signed_byte : bytes) {
        const auto b = static_cast<unsigned char>(signed_byte);
        ++bytes_;
        ++sequence_bytes_;
        switch (state_) {
        case state::ground:
            if (b == 0x1B) {
                state_ = state::escape;
                sequence_.clear();
                sequence_bytes_ = 1;
            } else if (b < 0x20 || b == 0x7F) {
                control(b);
            } else if (b >= 0x80) {
                utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
                utf8_code_ = b & (0x3F >> utf8_left_);
                sequence_bytes_ = 1;
                state_ = state::utf8;
            } else {
                ++text_bytes_;
                print(b);
            }
            break;
        case state::utf8:
            utf8_code_ = utf8_code_ << 6 | (b & 0x3F);
            if (--utf8_left_ == 0) {
                text_bytes_ += sequence_bytes_;
                print(utf8_code_);
                state_ = state::ground;
            }
            break;
        case state::escape:
            state_ = state::ground;
            if (b == '[') {
                state_ = state::csi;
            } else if (b == ']') {
                state_ = state::osc;
            } else if (b >= 0x20 && b <= 0x2F) {
                state_ = state::escape_intermediate;  // ESC ( B and the like
            } else if (b == '7') {
                saved_row_ = row_;
                saved_column_ = column_;
            } else if (b == '8') {
                row_ = saved_row_;
                column_ = saved_column_;
                wrap_pending_ = false;
            } else if (b == 'D' || b == 'E') {
                if (b == 'E') column_ = 0;
                control('\n');
            } else if (b == 'M') {
                if (row_ == top_) {
                    std::copy_backward(cells_.begin() + top_ * columns_, cells_.begin() + bottom_ * columns_,
                                       cells_.begin() + (bottom_ + 1) * columns_);
                    erase_cells(top_ * columns_, (top_ + 1) * columns_);
                } else if (row_ > 0) {
                    --row_;
                }
            }
            break;
        case state::escape_intermediate:
            if (b >= 0x30) state_ = state::ground;
            break;
        case state::csi:
            if (b >= 0x40 && b <= 0x7E) {
                state_ = state::ground;
                csi(static_cast<char>(b));
            } else {
                sequence_ += static_cast<char>(b);
            }
            break;
        case state::osc:
            if (b == 0x07) {
                state_ = state::ground;
                osc();
            } else if (b == 0x1B) {
                state_ = state::osc_escape;
            } else {
                sequence_ += static_cast<char>(b);
            }
            break;
        case state::osc_escape:  // ESC \ ends it; anything else breaks it off
            state_ = state::ground;
            osc();
            break;
        }
    }
}

void screen_model::print(char32_t glyph) {
    if (wrap_pending_) {
        column_ = 0;
        control('\n');
    }
    cells_[row_ * columns_ + column_] = {glyph, pen_.fg, pen_.bg, pen_.attrs};
    last_glyph_ = glyph;
    if (column_ == columns_ - 1)
        wrap_pending_ = mode(7, true);
    else
        ++column_;
}

void screen_model::control(unsigned char c) {
    switch (c) {
    case '\r':
        column_ = 0;
        break;
    case '\n':
    case 0x0B:
    case 0x0C:
        if (row_ == bottom_)
            scroll_up(1);
        else if (row_ < rows_ - 1)
            ++row_;
        break;
    case '\b':
        if (column_ > 0 && !wrap_pending_) --column_;
        break;
    case '\t':
        column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
        break;
    default:
        return;  // BEL and the rest change nothing on the screen
    }
    ++text_bytes_;
    wrap_pending_ = false;
}

void screen_model::erase_cells(int from, int to) {
    for (int i = std::max(from, 0); i < std::min(to, rows_ * columns_); ++i)
        cells_[i] = {U' ', screen_default_color, pen_.bg, 0};
}

void screen_model::scroll_up(int lines) {
    for (int i = 0; i < lines; ++i) {
        std::copy(cells_.begin() + (top_ + 1) * columns_, cells_.begin() + (bottom_ + 1) * columns_,
                  cells_.begin() + top_ * columns_);
        erase_cells(bottom_ * columns_, (bottom_ + 1) * columns_);
    }
}

void screen_model::csi(char final_byte) {
    char prefix = 0;
    std::string text = sequence_;
    if (!text.empty() && (text[0] == '?' || text[0] == '>' || text[0] == '=' || text[0] == '<')) {
        prefix = text[0];
        text.erase(0, 1);
    }
    const std::vector<int> p = split_params(text);
    const int n = param(p, 0, 1);
    const int here = row_ * columns_ + column_;
    if (final_byte != 'm' && final_byte != 'h' && final_byte != 'l') wrap_pending_ = false;
    if (prefix == '?') {
        if (final_byte == 'h' || final_byte == 'l') {
            for (int m : p) {
                const bool on = final_byte == 'h';
                if ((m == 1049 || m == 1047 || m == 47) && on != mode(m, false)) {
                    if (m == 1049 && on) {
                        saved_row_ = row_;
                        saved_column_ = column_;
                    }
                    const screen_cell keep = pen_;
                    pen_ = {};
                    erase_cells(0, rows_ * columns_);  // the other screen: the model keeps no copy
                    pen_ = keep;
                    if (m == 1049 && !on) {
                        row_ = saved_row_;
                        column_ = saved_column_;
                    }
                }
                modes_[m] = on;
            }
        } else if (final_byte == 'r') {
            for (int m : p) modes_.erase(m);  // back to what it was at start
        }
        return;
    }
    if (prefix != 0) {
        if (final_byte == 'c' || final_byte == 'q') query_bytes_ += sequence_bytes_;  // DA2, XTVERSION
        return;
    }
    switch (final_byte) {
    case 'c':
        query_bytes_ += sequence_bytes_;
        break;
    case 'n':
        if (n == 5 || n == 6) query_bytes_ += sequence_bytes_;
        break;
    case 'H':
    case 'f':
        row_ = std::clamp(param(p, 0, 1) - 1, 0, rows_ - 1);
        column_ = std::clamp(param(p, 1, 1) - 1, 0, columns_ - 1);
        break;
    case 'A':
        row_ = std::max(row_ - n, 0);
        break;
    case 'B':
        row_ = std::min(row_ + n, rows_ - 1);
        break;
    case 'C':
        column_ = std::min(column_ + n, columns_ - 1);
        break;
    case 'D':
        column_ = std::max(column_ - n, 0);
        break;
    case 'E':
    case 'F':
        row_ = std::clamp(row_ + (final_byte == 'E' ? n : -n), 0, rows_ - 1);
        column_ = 0;
        break;
    case 'G':
    case '`':
        column_ = std::clamp(n - 1, 0, columns_ - 1);
        break;
    case 'd':
        row_ = std::clamp(n - 1, 0, rows_ - 1);
        break;
    case 'J': {
        const int how = param(p, 0, 0);
        if (how == 0) erase_cells(here, rows_ * columns_);
        if (how == 1) erase_cells(0, here + 1);
        if (how == 2 || how == 3) erase_cells(0, rows_ * columns_);
        break;
    }
    case 'K': {
        const int how = param(p, 0, 0);
        const int line = row_ * columns_;
        if (how == 0) erase_cells(here, line + columns_);
        if (how == 1) erase_cells(line, here + 1);
        if (how == 2) erase_cells(line, line + columns_);
        break;
    }
    case 'X':
        erase_cells(here, std::min(here + n, (row_ + 1) * columns_));
        break;
    case 'b':
        for (int i = 0; i < n; ++i) print(last_glyph_);
        break;
    case '@':
    case 'P': {
        auto line = cells_.begin() + row_ * columns_;
        const int count = std::min(n, columns_ - column_);
        if (final_byte == '@') {
            std::copy_backward(line + column_, line + columns_ - count, line + columns_);
            erase_cells(here, here + count);
        } else {
            std::copy(line + column_ + count, line + columns_, line + column_);
            erase_cells((row_ + 1) * columns_ - count, (row_ + 1) * columns_);
        }
        break;
    }
    case 'L':
    case 'M': {
        if (row_ < top_ || row_ > bottom_) break;
        const int saved_top = top_;
        top_ = row_;
        if (final_byte == 'M') {
            scroll_up(std::min(n, bottom_ - row_ + 1));
        } else {
            for (int i = 0; i < std::min(n, bottom_ - row_ + 1); ++i) {
                std::copy_backward(cells_.begin() + top_ * columns_, cells_.begin() + bottom_ * columns_,
                                   cells_.begin() + (bottom_ + 1) * columns_);
                erase_cells(top_ * columns_, (top_ + 1) * columns_);
            }
        }
        top_ = saved_top;
        column_ = 0;
        break;
    }
    case 'S':
        scroll_up(n);
        break;
    case 'r':
        top_ = std::clamp(param(p, 0, 1) - 1, 0, rows_ - 1);
        bottom_ = std::clamp(param(p, 1, rows_) - 1, top_, rows_ - 1);
        row_ = column_ = 0;
        break;
    case 's':
        saved_row_ = row_;
        saved_column_ = column_;
        break;
    case 'u':
        row_ = saved_row_;
        column_ = saved_column_;
        break;
    case 'm':
        sgr(p);
        break;
    default:
        break;  // modes, tab stops and the rest leave the cells alone
    }
}

void screen_model::sgr(const std::vector<int>& p) {
    if (p.empty()) {
        pen_ = {};
        return;
    }
    auto color_at = [&](std::size_t& i) -> std::uint32_t {
        if (i + 2 < p.size() && p[i + 1] == 5) {
            i += 2;
            return screen_indexed | static_cast<std::uint32_t>(p[i] & 0xFF);
        }
        if (i + 4 < p.size() && p[i + 1] == 2) {
            const auto rgb = static_cast<std::uint32_t>((p[i + 2] & 0xFF) << 16 | (p[i + 3] & 0xFF) << 8 |
                                                        (p[i + 4] & 0xFF));
            i += 4;
            return screen_direct | rgb;
        }
        i = p.size();
        return screen_default_color;
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        if (v == 0) pen_ = {};
        if (v == 1) pen_.attrs |= screen_bold;
        if (v == 4) pen_.attrs |= screen_underline;
        if (v == 7) pen_.attrs |= screen_reverse;
        if (v == 22) pen_.attrs &= static_cast<std::uint8_t>(~screen_bold);
        if (v == 24) pen_.attrs &= static_cast<std::uint8_t>(~screen_underline);
        if (v == 27) pen_.attrs &= static_cast<std::uint8_t>(~screen_reverse);
        if (v >= 30 && v <= 37) pen_.fg = screen_indexed | static_cast<std::uint32_t>(v - 30);
        if (v >= 90 && v <= 97) pen_.fg = screen_indexed | static_cast<std::uint32_t>(v - 90 + 8);
        if (v >= 40 && v <= 47) pen_.bg = screen_indexed | static_cast<std::uint32_t>(v - 40);
        if (v >= 100 && v <= 107) pen_.bg = screen_indexed | static_cast<std::uint32_t>(v - 100 + 8);
        if (v == 39) pen_.fg = screen_default_color;
        if (v == 49) pen_.bg = screen_default_color;
        if (v == 38) pen_.fg = color_at(i);
        if (v == 48) pen_.bg = color_at(i);
    }
}

void screen_model::osc() {
    const std::string body = sequence_;
    if (body.rfind("4;", 0) == 0) {
        set_color_list(body.substr(2), sequence_bytes_);
    } else if (body == "104") {
        palette_.clear();
    } else if (body.rfind("104;", 0) == 0) {
        for (int entry : split_params(body.substr(4))) palette_.erase(entry);
    }
}

void screen_model::set_color_list(const std::string& body, std::size_t sequence_bytes) {
    std::size_t at = 0;
    std::size_t asked = 0, pairs = 0, asked_bytes = 0;
    while (at < body.size()) {
        const std::size_t semi = body.find(';', at);
        if (semi == std::string::npos) break;
        std::size_t end = body.find(';', semi + 1);
        if (end == std::string::npos) end = body.size();
        const int entry = std::atoi(body.substr(at, semi - at).c_str());
        const std::string spec = body.substr(semi + 1, end - semi - 1);
        ++pairs;
        if (spec == "?") {
            ++asked;
            asked_bytes += end - at + 1;
        } else if (const long rgb = parse_color_spec(spec); rgb >= 0 && entry >= 0 && entry < 256) {
            palette_[entry] = static_cast<std::uint32_t>(rgb);
            entries_set_.insert(entry);
        }
        at = end + 1;
    }
    query_bytes_ += asked == pairs ? sequence_bytes : asked_bytes;
}
