// Decoding pictures: each format's reader over the file's bytes in memory.
#include "picture/picture_file.h"

#include <png.h>
// jpeglib.h needs the standard I/O declarations first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

bool size_allowed(long width, long height, picture& out, std::string& error) {
    if (width <= 0 || height <= 0 || width * height > picture_max_pixels) {
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels is more than this program takes";
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

// ---- PNG ------------------------------------------------------------------

struct png_source {
    const std::uint8_t* data;
    std::size_t size, at;
};

void png_read_memory(png_structp png, png_bytep into, png_size_t length) {
    auto* src = static_cast<png_source*>(png_get_io_ptr(png));
    if (length > src->size - src->at) png_error(png, "the file ends inside the picture");
    std::memcpy(into, src->data + src->at, length);
    src->at += length;
}

void png_fail(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void png_quiet(png_structp, png_const_charp) {}

bool decode_png(const std::uint8_t* data, std::size_t size, picture& out, std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, png_fail, png_quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    png_source src = {data, size, 0};
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> rgba;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (error.empty()) error = "damaged PNG";
        return false;
    }
    png_set_read_fn(png, &src, png_read_memory);
    png_set_user_limits(png, 1 << 20, 1 << 20);
    png_read_info(png, info);
    const long width = static_cast<long>(png_get_image_width(png, info));
    const long height = static_cast<long>(png_get_image_height(png, info));
    if (!size_allowed(width, height, out, error)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int type = png_get_color_type(png, info);
    const auto pixels = static_cast<std::size_t>(width * height);
    png_set_interlace_handling(png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        // The indices themselves, one byte each, and the palette beside them.
        png_set_packing(png);
        png_read_update_info(png, info);
        out.indices.assign(pixels, 0);
        rows.resize(static_cast<std::size_t>(height));
        for (long y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y)] = &out.indices[static_cast<std::size_t>(y * width)];
        png_read_image(png, rows.data());
        png_colorp plte = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &plte, &count);
        out.colors = count;
        out.rgb.assign(pixels * 3, 0);
        for (std::size_t i = 0; i < pixels; ++i) {
            const int k = out.indices[i];
            if (k >= count) continue;  // an index past the palette shows black
            out.rgb[3 * i] = plte[k].red, out.rgb[3 * i + 1] = plte[k].green,
                        out.rgb[3 * i + 2] = plte[k].blue;
        }
    } else {
        // Everything else as eight-bit RGBA, then put on black by its alpha.
        png_set_strip_16(png);
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        rgba.assign(pixels * 4, 0);
        rows.resize(static_cast<std::size_t>(height));
        for (long y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y)] = &rgba[static_cast<std::size_t>(y * width * 4)];
        png_read_image(png, rows.data());
        out.rgb.resize(pixels * 3);
        for (std::size_t i = 0; i < pixels; ++i) {
            const unsigned a = rgba[4 * i + 3];
            for (int k = 0; k < 3; ++k)
                out.rgb[3 * i + k] = static_cast<std::uint8_t>((rgba[4 * i + k] * a + 127) / 255);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.format = "PNG";
    return true;
}

// ---- JPEG -----------------------------------------------------------------

struct jpeg_failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged;  // a warning: the data ended early or was corrupt, and was patched over
};

void jpeg_fail(j_common_ptr info) {
    auto* failure = reinterpret_cast<jpeg_failure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}

// Warnings (level -1) mean damaged data that libjpeg patches over with grey: that
// is refused, rather than giving colours the picture never had.
void jpeg_note(j_common_ptr info, int level) {
    auto* failure = reinterpret_cast<jpeg_failure*>(info->err);
    if (level >= 0 || failure->damaged) return;
    (*info->err->format_message)(info, failure->message);
    failure->damaged = true;
}

bool decode_jpeg(const std::uint8_t* data, std::size_t size, picture& out, std::string& error) {
    jpeg_decompress_struct info;
    jpeg_failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_fail;
    failure.manager.emit_message = jpeg_note;
    failure.message[0] = '\0';
    failure.damaged = false;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        error = failure.message[0] != '\0' ? failure.message : "damaged JPEG";
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        error = "a CMYK JPEG is not a screen's picture; save it as RGB";
        return false;
    }
    info.out_color_space = JCS_RGB;
    if (!size_allowed(static_cast<long>(info.image_width), static_cast<long>(info.image_height), out,
                      error)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out.rgb[static_cast<std::size_t>(info.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (failure.damaged) {
        error = std::string("damaged JPEG: ") + failure.message;
        return false;
    }
    out.format = "JPEG";
    return true;
}

}  // namespace

bool decode_picture(const std::uint8_t* data, std::size_t size, picture& out, std::string& error) {
    out = picture{};
    error.clear();
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return decode_png(data, size, out, error);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return decode_jpeg(data, size, out, error);
    error = "not a PNG or JPEG picture";
    return false;
}
