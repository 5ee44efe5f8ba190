// The terminal key decoder: bytes from the terminal to PC key codes (an extended key
// as 0 and its scan code), with the terminal's own replies taken out of the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vga/vga_device.h"

struct term_event {
    enum kind_t { key, palette_reply, device_attributes } kind = key;
    int codes[2] = {0, 0};  // key: codes[0], and codes[1] for an extended key
    int count = 0;          // key: 1 or 2
    int index = -1;         // palette_reply: the colour's index, -1 when the reply names none
    vga_rgb color{};        // palette_reply: the colour in six-bit components
    std::string reported;   // palette_reply: the colour as the terminal wrote it, "rgb:..."
};

class term_key_decoder {
public:
    void feed(const std::uint8_t* bytes, std::size_t length, std::vector<term_event>& out);
    // How long to wait for the rest of a sequence before flush, in milliseconds;
    // -1 when nothing is pending. A lone Esc is a key after a short silence.
    int pending_timeout_ms() const {
        return state_ == state::ground ? -1 : state_ == state::escape ? 40 : 300;
    }
    // The wait for more bytes is over: a lone Esc becomes the Esc key, any other
    // unfinished sequence is dropped.
    void flush(std::vector<term_event>& out);

private:
    enum class state { ground, escape, csi, ss3, string, string_escape };
    void feed_byte(std::uint8_t b, std::vector<term_event>& out);
    void finish_csi(std::uint8_t final_byte, std::vector<term_event>& out);
    void finish_string(std::vector<term_event>& out);

    state state_ = state::ground;
    std::string params_;  // CSI or SS3 parameter and intermediate bytes
    std::string string_;  // OSC text
};

// Parses an OSC 4 reply "4;N;rgb:R/G/B" (1 to 4 hex digits a channel; N may be missing).
bool term_parse_palette_reply(const std::string& osc, int& index, vga_rgb& color,
                              std::string* reported = nullptr);
