// Pictures made by tests: RGB and indexed PNG through libpng, JPEG through libjpeg,
// and PNG read back as RGB.
#pragma once

#include <png.h>
// jpeglib.h needs the standard I/O declarations first.
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct test_picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3
    void fill(int x0, int y0, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
                rgb[at] = r, rgb[at + 1] = g, rgb[at + 2] = b;
            }
    }
};

inline test_picture blank_picture(int width, int height) {
    return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, 0)};
}

inline bool write_test_png(const std::string& path, const test_picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, p.rgb.data(), 0, nullptr) != 0;
}

// An indexed PNG: indices into palette_rgb (three bytes a colour).
inline bool write_indexed_png(const std::string& path, int width, int height,
                              const std::vector<std::uint8_t>& indices,
                              const std::vector<std::uint8_t>& palette_rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(palette_rgb.size() / 3);
    return png_image_write_to_file(&image, path.c_str(), 0, indices.data(), 0, palette_rgb.data()) != 0;
}

inline bool write_test_jpeg(const std::string& path, const test_picture& p, int quality) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = static_cast<JDIMENSION>(p.width);
    info.image_height = static_cast<JDIMENSION>(p.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(&p.rgb[static_cast<std::size_t>(info.next_scanline) * p.width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

// A PNG's pixels as RGB; empty if it cannot be read.
inline test_picture read_test_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    test_picture p = blank_picture(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return {};
    return p;
}
