// The text-mode encoding as pure byte transforms in both directions.
#include "palette_files/text_mode.h"

std::size_t text_mode_encode(const std::uint8_t* data, std::size_t length, std::uint8_t* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (data[i] == 0x0A) out[n++] = 0x0D;
        out[n++] = data[i];
    }
    return n;
}

std::size_t text_mode_decode(const std::uint8_t* stored, std::size_t length, std::uint8_t* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (stored[i] == 0x0D && i + 1 < length && stored[i + 1] == 0x0A) continue;
        out[n++] = stored[i];
    }
    return n;
}
