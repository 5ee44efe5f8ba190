// Fuzzes the text-mode decoder and the palette loader with arbitrary file bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fake_display.h"
#include "palette_files/palette_file.h"
#include "palette_files/text_mode.h"
#include "platform/vga/vga_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Decoding never grows the data, and decoding what was encoded gives the data back.
    std::vector<std::uint8_t> decoded(size);
    const std::size_t n = text_mode_decode(data, size, decoded.data());
    if (n > size) std::abort();
    std::vector<std::uint8_t> encoded(2 * size);
    const std::size_t e = text_mode_encode(data, size, encoded.data());
    std::vector<std::uint8_t> back(e);
    if (text_mode_decode(encoded.data(), e, back.data()) != size) std::abort();
    if (size > 0 && std::memcmp(back.data(), data, size) != 0) std::abort();

    // The loader sets registers 0 to 15 to six-bit values and prints nothing.
    fake_display_start();
    load_palette_data(data, size);
    for (int i = 0; i < 16; ++i) {
        const vga_rgb& r = fake_device().registers()[i];
        if (r.red > 63 || r.green > 63 || r.blue > 63) std::abort();
    }
    if (!fake_display_stdout().empty()) std::abort();
    return 0;
}
