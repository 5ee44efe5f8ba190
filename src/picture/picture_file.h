// Pictures read for tinctor-palette's picture work: PNG and JPEG through their
// libraries, and the indexed BMP and PCX of paint programs, as eight-bit RGB
// pixels, with the indices and the palette of a picture that has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;      // width * height pixels of red, green, blue
    std::vector<std::uint8_t> indices;  // width * height, when the file holds indices
    int colors = 0;                     // the size of its palette, when it holds indices
    const char* format = "";            // "PNG", "JPEG", "BMP" or "PCX"
};

// A picture this large is refused before its pixels are read.
inline constexpr long picture_max_pixels = 64L << 20;

// Decodes a file's bytes. Returns false with a message in error (no file name in
// it) for bytes that are no picture of a known format or a damaged one.
bool decode_picture(const std::uint8_t* data, std::size_t size, picture& out, std::string& error);
