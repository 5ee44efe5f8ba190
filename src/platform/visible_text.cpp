// Control characters of names and file content written visibly for a terminal.
#include "platform/visible_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

void append_escape(std::string& out, unsigned char byte) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

// The length of the well-formed UTF-8 character at text[at] (2 to 4 bytes), or 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < lowest || code > 0x10FFFF || surrogate) return 0;
    return length;
}

}  // namespace

bool shows_on_terminal(int fd) { return ::isatty(fd) == 1; }

std::string visible_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length = byte >= 0x80 ? utf8_length(text, at) : 0;
                   length > 0 && !(byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)) {
            out.append(text.substr(at, length));  // a printable character beyond ASCII
            at += length;
        } else {
            // A C1 control in UTF-8 is shown as its two bytes.
            const std::size_t bytes = byte == 0xC2 && utf8_length(text, at) == 2 ? 2 : 1;
            for (std::size_t i = 0; i < bytes; ++i)
                append_escape(out, static_cast<unsigned char>(text[at + i]));
            at += bytes;
        }
    }
    return out;
}

std::string visible_lines(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find_first_of("\n\t", at), text.size());
        out += visible_text(text.substr(at, end - at));
        if (end < text.size()) out += text[end];
        at = end + 1;
    }
    return out;
}

std::string text_for(int fd, std::string_view text) {
    return shows_on_terminal(fd) ? visible_text(text) : std::string(text);
}
