// PNG output and palette input through libpng.
#include "png/png_file.h"

#include <png.h>

#include <cstdio>

#include "png/png_memory.h"

namespace {

// The image header, then each row of bytes_per_pixel * width bytes.
void write_image(png_structp png, png_infop info, const std::uint8_t* pixels, int width, int height,
                 int color_type, int bytes_per_pixel) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, color_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png,
                      const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width * bytes_per_pixel));
    png_write_end(png, nullptr);
}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

}  // namespace

bool write_png(const char* path, const std::uint8_t* rgb, int width, int height) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        write_image(png, info, rgb, width, height, PNG_COLOR_TYPE_RGB, 3);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0 && ok;
}

bool encode_indexed_png(const std::uint8_t* indexes, int width, int height, const std::uint8_t* palette_rgb,
                        int colors, std::vector<std::uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, append_bytes, flush_nothing);
        png_color entries[PNG_MAX_PALETTE_LENGTH];
        for (int i = 0; i < colors && i < PNG_MAX_PALETTE_LENGTH; ++i)
            entries[i] = {palette_rgb[3 * i], palette_rgb[3 * i + 1], palette_rgb[3 * i + 2]};
        png_set_PLTE(png, info, entries, colors);
        write_image(png, info, indexes, width, height, PNG_COLOR_TYPE_PALETTE, 1);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

bool read_png_palette(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& palette_rgb,
                      std::string& error) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    png_memory_input in{data, size, 0, {}};
    png_structp png = nullptr;
    png_infop info = nullptr;
    volatile bool ok = png_open_memory(in, png, info);  // set after setjmp, read after a longjmp
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_read_info(png, info);  // the palette stands before the image data
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
            png_get_PLTE(png, info, &entries, &count) != PNG_INFO_PLTE) {
            error = "not an indexed PNG: only the palette of one is read";
            ok = false;
        } else {
            palette_rgb.clear();
            for (int i = 0; i < count; ++i)
                palette_rgb.insert(palette_rgb.end(), {entries[i].red, entries[i].green, entries[i].blue});
        }
    } else {
        error = in.message.empty() ? "not a readable PNG file" : "not a readable PNG file: " + in.message;
        ok = false;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}
