// A PNG read from its bytes in memory through libpng, for each reader of PNG files:
// libpng's errors are kept as a message instead of lines on standard error.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>

// What a picture's reader says of a file that ends before the picture does, for
// PNG here and for every other format that reads pictures.
inline constexpr const char* picture_cut_short = "the file ends inside the picture";

struct png_memory_input {
    const std::uint8_t* data;
    std::size_t size, at;
    std::string message;  // libpng's error, when it has jumped back to the caller's setjmp
};

// Creates libpng's read and info structs reading from in, its errors kept in
// in.message. Returns false, with both destroyed, when memory runs out. The caller
// then sets its setjmp(png_jmpbuf(png)) and reads, and ends with
// png_destroy_read_struct(&png, &info, nullptr).
bool png_open_memory(png_memory_input& in, png_structp& png, png_infop& info);
