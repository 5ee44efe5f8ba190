// PNG files through libpng: RGB screenshots, indexed swatch images, and the palette
// of an indexed PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// rgb holds width * height pixels of three bytes. Returns false if the file could not be written.
bool write_png(const char* path, const std::uint8_t* rgb, int width, int height);

// An indexed PNG of width * height pixel indexes into palette_rgb (colors entries
// of three bytes), as the bytes of a file. Returns false if libpng failed.
bool encode_indexed_png(const std::uint8_t* indexes, int width, int height, const std::uint8_t* palette_rgb,
                        int colors, std::vector<std::uint8_t>& out);

// The palette of an indexed PNG file's bytes, three bytes an entry. Returns false
// with a message in error for bytes that are not a PNG or a PNG without a palette.
bool read_png_palette(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& palette_rgb,
                      std::string& error);
