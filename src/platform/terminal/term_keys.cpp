// The key decoder's tables and state machine.
#include "platform/terminal/term_keys.h"

#include <array>
#include <cstdlib>

namespace {

constexpr int scan_up = 0x48, scan_down = 0x50, scan_left = 0x4B, scan_right = 0x4D;
constexpr int scan_home = 0x47, scan_end = 0x4F, scan_pgup = 0x49, scan_pgdn = 0x51;
constexpr int scan_ins = 0x52, scan_del = 0x53;
constexpr int scan_f1 = 0x3B, scan_f11 = 0x85, scan_f12 = 0x86;

// Final bytes of CSI and SS3 sequences that name a key by themselves
// (CUU/CUD/CUF/CUB, Home, End, and F1 to F4 in the PF1-PF4 form).
struct final_key {
    char final_byte;
    int scan;
};
// clang-format off
constexpr std::array<final_key, 10> final_keys = {{
    {'A', scan_up},   {'B', scan_down}, {'C', scan_right}, {'D', scan_left},
    {'H', scan_home}, {'F', scan_end},  {'P', scan_f1},    {'Q', scan_f1 + 1},
    {'R', scan_f1 + 2}, {'S', scan_f1 + 3},
}};

// CSI n ~ keys (vt220, xterm, rxvt, screen, tmux and the Linux console).
struct tilde_key {
    int number;
    int scan;
};
constexpr std::array<tilde_key, 20> tilde_keys = {{
    {1, scan_home},  {2, scan_ins},  {3, scan_del},  {4, scan_end},  {5, scan_pgup},
    {6, scan_pgdn},  {7, scan_home}, {8, scan_end},  {11, scan_f1},  {12, scan_f1 + 1},
    {13, scan_f1 + 2}, {14, scan_f1 + 3}, {15, scan_f1 + 4}, {17, scan_f1 + 5}, {18, scan_f1 + 6},
    {19, scan_f1 + 7}, {20, scan_f1 + 8}, {21, scan_f1 + 9}, {23, scan_f11}, {24, scan_f12},
}};

// PC scan codes of the letters a to z, as Alt+letter gives them.
constexpr std::array<int, 26> alt_scan_codes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// clang-format on

term_event plain_key(int code) {
    term_event e;
    e.codes[0] = code;
    e.count = 1;
    return e;
}

term_event extended_key(int scan) {
    term_event e;
    e.codes[1] = scan;
    e.count = 2;
    return e;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One channel of "rgb:" in 1 to 4 hex digits, scaled to six bits.
bool parse_channel(const std::string& text, std::size_t& at, std::uint8_t& out) {
    int value = 0, digits = 0;
    while (at < text.size() && hex_digit(text[at]) >= 0 && digits < 5) {
        value = value * 16 + hex_digit(text[at++]);
        ++digits;
    }
    if (digits < 1 || digits > 4) return false;
    const int max = (1 << (4 * digits)) - 1;
    out = static_cast<std::uint8_t>((value * 63 + max / 2) / max);
    return true;
}

}  // namespace

bool term_parse_palette_reply(const std::string& osc, int& index, vga_rgb& color, std::string* reported) {
    if (osc.compare(0, 2, "4;") != 0) return false;
    std::size_t at = 2;
    index = -1;
    if (osc.compare(at, 4, "rgb:") != 0) {
        char* end = nullptr;
        const long n = std::strtol(osc.c_str() + at, &end, 10);
        if (end == osc.c_str() + at || *end != ';' || n < 0 || n > 255) return false;
        index = static_cast<int>(n);
        at = static_cast<std::size_t>(end - osc.c_str()) + 1;
    }
    if (osc.compare(at, 4, "rgb:") != 0) return false;
    if (reported != nullptr) *reported = osc.substr(at);
    at += 4;
    if (!parse_channel(osc, at, color.red) || at >= osc.size() || osc[at++] != '/') return false;
    if (!parse_channel(osc, at, color.green) || at >= osc.size() || osc[at++] != '/') return false;
    return parse_channel(osc, at, color.blue) && at == osc.size();
}

void term_key_decoder::feed(const std::uint8_t* bytes, std::size_t length, std::vector<term_event>& out) {
    for (std::size_t i = 0; i < length; ++i) feed_byte(bytes[i], out);
}

void term_key_decoder::flush(std::vector<term_event>& out) {
    if (state_ == state::escape) out.push_back(plain_key(0x1B));
    state_ = state::ground;
}

void term_key_decoder::feed_byte(std::uint8_t b, std::vector<term_event>& out) {
    switch (state_) {
    case state::ground:
        if (b == 0x1B)
            state_ = state::escape;
        else if (b == 0x7F)
            out.push_back(plain_key(0x08));  // DEL is the Backspace key
        else
            out.push_back(plain_key(b));
        return;
    case state::escape:
        params_.clear();
        if (b == '[') {
            state_ = state::csi;
        } else if (b == 'O') {
            state_ = state::ss3;
        } else if (b == ']') {  // OSC: only replies to our own queries come this way
            string_.clear();
            state_ = state::string;
        } else if (b == 0x1B) {  // Esc pressed twice: the first one is a key
            out.push_back(plain_key(0x1B));
        } else {
            state_ = state::ground;
            const int lower = (b >= 'A' && b <= 'Z') ? b + 0x20 : b;
            if (lower >= 'a' && lower <= 'z') {
                out.push_back(extended_key(alt_scan_codes[lower - 'a']));  // Alt+letter
            } else {
                out.push_back(plain_key(0x1B));
                feed_byte(b, out);
            }
        }
        return;
    case state::csi:
    case state::ss3:
        if (b >= 0x40 && b <= 0x7E && !(state_ == state::csi && b == '[' && params_.empty())) {
            const bool ss3 = state_ == state::ss3;
            state_ = state::ground;
            if (ss3) {
                for (const auto& k : final_keys)
                    if (k.final_byte == b) out.push_back(extended_key(k.scan));
            } else {
                finish_csi(b, out);
            }
        } else if (b >= 0x20 && b <= 0x3F) {
            params_ += static_cast<char>(b);
        } else if (state_ == state::csi && b == '[') {
            params_ += '[';  // the Linux console's F1-F5: CSI [ A .. CSI [ E
        } else {
            state_ = state::ground;  // not a sequence after all: drop it
        }
        return;
    case state::string:
        if (b == 0x07) {
            finish_string(out);
        } else if (b == 0x1B) {
            state_ = state::string_escape;
        } else if (string_.size() < 256) {
            string_ += static_cast<char>(b);
        }
        return;
    case state::string_escape:
        if (b == '\\') {
            finish_string(out);
        } else {  // an unterminated string: what follows the Esc starts afresh
            state_ = state::escape;
            feed_byte(b, out);
        }
        return;
    }
}

void term_key_decoder::finish_csi(std::uint8_t final_byte, std::vector<term_event>& out) {
    if (params_ == "[" && final_byte >= 'A' && final_byte <= 'E') {
        out.push_back(extended_key(scan_f1 + (final_byte - 'A')));
        return;
    }
    // Replies (DA1 "CSI ? ... c", cursor reports "CSI r ; c R") and private forms are not keys.
    if (!params_.empty() &&
        (params_[0] == '?' || params_[0] == '>' || params_[0] == '<' || params_[0] == '=')) {
        if (params_[0] == '?' && final_byte == 'c') {
            term_event e;
            e.kind = term_event::device_attributes;
            out.push_back(e);
        }
        return;
    }
    if (final_byte == '~') {
        const int number = std::atoi(params_.c_str());
        for (const auto& k : tilde_keys)
            if (k.number == number) out.push_back(extended_key(k.scan));
        return;
    }
    if (final_byte == 'R' && !params_.empty()) return;  // a cursor position report
    // Keys given by their final byte: bare, or "1;m" with a modifier.
    if (!params_.empty() && params_.compare(0, 2, "1;") != 0) return;
    for (const auto& k : final_keys)
        if (k.final_byte == final_byte) out.push_back(extended_key(k.scan));
}

void term_key_decoder::finish_string(std::vector<term_event>& out) {
    state_ = state::ground;
    term_event e;
    e.kind = term_event::palette_reply;
    if (term_parse_palette_reply(string_, e.index, e.color, &e.reported)) out.push_back(e);
}
