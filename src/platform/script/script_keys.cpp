// Parsing key text: each character a key as typed, <name> an extended or named key.
#include "platform/script/script_keys.h"

#include <array>

#include "color/hex_digit.h"
#include "platform/pc_scan_codes.h"

namespace {

struct named_key {
    std::string_view name;
    int first;   // the code read first: 0 for an extended key
    int second;  // the scan code, or -1 for a plain key
};

// clang-format off
constexpr std::array<named_key, 26> named_keys = {{
    {"up", 0, scan_up},        {"down", 0, scan_down},       {"left", 0, scan_left},
    {"right", 0, scan_right},  {"home", 0, scan_home},       {"end", 0, scan_end},
    {"pgup", 0, scan_page_up}, {"pgdn", 0, scan_page_down},  {"ins", 0, scan_insert},
    {"del", 0, scan_delete},
    {"f1", 0, scan_of_function_key(1)},   {"f2", 0, scan_of_function_key(2)},
    {"f3", 0, scan_of_function_key(3)},   {"f4", 0, scan_of_function_key(4)},
    {"f5", 0, scan_of_function_key(5)},   {"f6", 0, scan_of_function_key(6)},
    {"f7", 0, scan_of_function_key(7)},   {"f8", 0, scan_of_function_key(8)},
    {"f9", 0, scan_of_function_key(9)},   {"f10", 0, scan_of_function_key(10)},
    {"f11", 0, scan_of_function_key(11)}, {"f12", 0, scan_of_function_key(12)},
    {"enter", 0x0D, -1}, {"esc", 0x1B, -1}, {"bs", 0x08, -1}, {"tab", 0x09, -1},
}};
// clang-format on

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

// The codes of one <name>, or a message saying why it is not a key.
std::string parse_name(std::string_view name, std::vector<int>& codes) {
    std::string folded;
    for (char c : name) folded += lower(c);
    for (const auto& key : named_keys) {
        if (folded != key.name) continue;
        codes.push_back(key.first);
        if (key.second >= 0) codes.push_back(key.second);
        return {};
    }
    if (folded.size() == 5 && folded.compare(0, 4, "alt-") == 0 && folded[4] >= 'a' && folded[4] <= 'z') {
        codes.push_back(0);
        codes.push_back(scan_alt_letters[folded[4] - 'a']);
        return {};
    }
    if (folded.compare(0, 2, "0x") == 0) {
        // Exactly two hex digits: a key code is one byte, 0 to 255.
        if (folded.size() != 4 || hex_digit_value(folded[2]) < 0 || hex_digit_value(folded[3]) < 0)
            return "bad key code <" + std::string(name) + ">: write 0x and two hex digits, as <0x1b>";
        codes.push_back(hex_digit_value(folded[2]) * 16 + hex_digit_value(folded[3]));
        return {};
    }
    return "unknown key <" + std::string(name) + ">";
}

}  // namespace

std::string script_parse_keys(std::string_view text, std::vector<int>& codes) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') continue;  // line breaks only lay a key file out
        if (c != '<') {
            codes.push_back(static_cast<unsigned char>(c));
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '<') {
            codes.push_back('<');
            ++i;
            continue;
        }
        const std::size_t close = text.find('>', i);
        if (close == std::string_view::npos)
            return "unclosed '<' in key text: " + std::string(text.substr(i));
        const std::string message = parse_name(text.substr(i + 1, close - i - 1), codes);
        if (!message.empty()) return message;
        i = close;
    }
    return {};
}
