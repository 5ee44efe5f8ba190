// Writing an RGB image as a PNG file.
#pragma once

#include <cstdint>

// rgb holds width * height pixels of three bytes. Returns false if the file could not be written.
bool write_png(const char* path, const std::uint8_t* rgb, int width, int height);
