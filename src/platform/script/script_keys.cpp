// Parsing key text: each character a key as typed, <name> an extended or named key.
#include "platform/script/script_keys.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace {

struct named_key {
    std::string_view name;
    int first;   // the code read first: 0 for an extended key
    int second;  // the scan code, or -1 for a plain key
};

// clang-format off
constexpr std::array<named_key, 26> named_keys = {{
    {"up", 0, 0x48},    {"down", 0, 0x50},  {"left", 0, 0x4B},  {"right", 0, 0x4D},
    {"home", 0, 0x47},  {"end", 0, 0x4F},   {"pgup", 0, 0x49},  {"pgdn", 0, 0x51},
    {"ins", 0, 0x52},   {"del", 0, 0x53},   {"f1", 0, 0x3B},    {"f2", 0, 0x3C},
    {"f3", 0, 0x3D},    {"f4", 0, 0x3E},    {"f5", 0, 0x3F},    {"f6", 0, 0x40},
    {"f7", 0, 0x41},    {"f8", 0, 0x42},    {"f9", 0, 0x43},    {"f10", 0, 0x44},
    {"f11", 0, 0x85},   {"f12", 0, 0x86},   {"enter", 0x0D, -1}, {"esc", 0x1B, -1},
    {"bs", 0x08, -1},   {"tab", 0x09, -1},
}};

// PC scan codes of the letters a to z, as Alt+letter sends them.
constexpr std::array<int, 26> alt_scan_codes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// clang-format on

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

bool parse_name(std::string_view name, std::vector<int>& codes) {
    std::string folded;
    for (char c : name) folded += lower(c);
    for (const auto& key : named_keys) {
        if (folded != key.name) continue;
        codes.push_back(key.first);
        if (key.second >= 0) codes.push_back(key.second);
        return true;
    }
    if (folded.size() == 5 && folded.compare(0, 4, "alt-") == 0 && folded[4] >= 'a' && folded[4] <= 'z') {
        codes.push_back(0);
        codes.push_back(alt_scan_codes[folded[4] - 'a']);
        return true;
    }
    if (folded.size() == 4 && folded.compare(0, 2, "0x") == 0) {
        char* end = nullptr;
        const long value = std::strtol(folded.c_str() + 2, &end, 16);
        if (*end != '\0') return false;
        codes.push_back(static_cast<int>(value));
        return true;
    }
    return false;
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
        const std::string_view name = text.substr(i + 1, close - i - 1);
        if (!parse_name(name, codes)) return "unknown key <" + std::string(name) + ">";
        i = close;
    }
    return {};
}
