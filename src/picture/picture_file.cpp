// Decoding pictures: each format's reader over the file's bytes in memory.
#include "picture/picture_file.h"

#include <png.h>
// jpeglib.h needs the standard I/O declarations first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "png/png_memory.h"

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

bool decode_png(const std::uint8_t* data, std::size_t size, picture& out, std::string& error) {
    png_memory_input in{data, size, 0, {}};
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!png_open_memory(in, png, info)) {
        error = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> rgba;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = in.message.empty() ? "damaged PNG" : in.message;
        return false;
    }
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
        // Everything else as eight-bit RGB; with transparency, as RGBA first, put on
        // black by its alpha.
        const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        png_set_strip_16(png);
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        const std::size_t channels = png_get_channels(png, info);
        std::vector<std::uint8_t>& target = alpha ? rgba : out.rgb;
        target.assign(pixels * channels, 0);
        rows.resize(static_cast<std::size_t>(height));
        for (long y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y)] = &target[static_cast<std::size_t>(y * width) * channels];
        png_read_image(png, rows.data());
        if (alpha) {
            out.rgb.resize(pixels * 3);
            for (std::size_t i = 0; i < pixels; ++i) {
                const unsigned a = rgba[4 * i + 3];
                for (int k = 0; k < 3; ++k)
                    out.rgb[3 * i + k] = static_cast<std::uint8_t>((rgba[4 * i + k] * a + 127) / 255);
            }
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

// ---- BMP ------------------------------------------------------------------

unsigned le16(const std::uint8_t* p) { return static_cast<unsigned>(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Uncompressed BMP of 1, 4 or 8 bits an index, or 24 or 32 bits a pixel.
bool decode_bmp(const std::uint8_t* data, std::size_t size, picture& out, std::string& error) {
    if (size < 26) {
        error = "the file ends inside the BMP header";
        return false;
    }
    const std::uint32_t offset = le32(data + 10), header = le32(data + 14);
    long width = 0, height = 0;
    unsigned bits = 0, compression = 0, used = 0;
    if (header == 12) {
        width = le16(data + 18), height = static_cast<std::int16_t>(le16(data + 20)), bits = le16(data + 24);
    } else if (header >= 40 && size >= 54) {
        width = static_cast<std::int32_t>(le32(data + 18)),
        height = static_cast<std::int32_t>(le32(data + 22));
        bits = le16(data + 28), compression = le32(data + 30), used = le32(data + 46);
    } else {
        error = "not a BMP header this program knows";
        return false;
    }
    const bool top_down = height < 0;
    if (top_down) height = -height;
    if (compression != 0 && !(compression == 3 && bits == 32)) {
        error = "a compressed BMP; save it uncompressed";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        error = "a BMP of " + std::to_string(bits) + " bits a pixel";
        return false;
    }
    if (!size_allowed(width, height, out, error)) return false;
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    if (offset > size || (size - offset) / stride < static_cast<std::size_t>(height)) {
        error = picture_cut_short;
        return false;
    }
    const auto pixels = static_cast<std::size_t>(width * height);
    out.rgb.assign(pixels * 3, 0);
    std::vector<std::uint8_t> table;  // the colour table, red, green, blue
    if (bits <= 8) {
        const std::size_t entry = header == 12 ? 3 : 4;
        const std::size_t count = used != 0 && used <= (1u << bits) ? used : 1u << bits;
        const std::size_t at = 14 + header;
        if (at + count * entry > offset) {
            error = "the colour table overlaps the pixels";
            return false;
        }
        for (std::size_t i = 0; i < count; ++i)
            table.insert(table.end(),
                         {data[at + i * entry + 2], data[at + i * entry + 1], data[at + i * entry]});
        out.colors = static_cast<int>(count);
        out.indices.assign(pixels, 0);
    }
    for (long y = 0; y < height; ++y) {
        const std::uint8_t* row =
            data + offset + stride * static_cast<std::size_t>(top_down ? y : height - 1 - y);
        for (long x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * width + x);
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const unsigned k = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                out.indices[at] = static_cast<std::uint8_t>(k);
                if (k < table.size() / 3) std::memcpy(&out.rgb[at * 3], &table[k * 3], 3);
            } else {
                const std::uint8_t* px = row + static_cast<std::size_t>(x) * (bits / 8);
                out.rgb[at * 3] = px[2], out.rgb[at * 3 + 1] = px[1], out.rgb[at * 3 + 2] = px[0];
            }
        }
    }
    out.format = "BMP";
    return true;
}

// ---- PCX ------------------------------------------------------------------

// Run-length PCX: 8-bit indices with the 256-colour table at the end, 16 colours in
// four planes of one bit with the header's table, or 24-bit in three planes.
bool decode_pcx(const std::uint8_t* data, std::size_t size, picture& out, std::string& error) {
    if (size < 128) {
        error = "the file ends inside the PCX header";
        return false;
    }
    const unsigned bits = data[3], planes = data[65], line = le16(data + 66);
    const long width = static_cast<long>(le16(data + 8)) - static_cast<long>(le16(data + 4)) + 1;
    const long height = static_cast<long>(le16(data + 10)) - static_cast<long>(le16(data + 6)) + 1;
    const bool indexed8 = bits == 8 && planes == 1, planar16 = bits == 1 && (planes == 4 || planes == 1),
               rgb24 = bits == 8 && planes == 3;
    if (!indexed8 && !planar16 && !rgb24) {
        error = "a PCX of " + std::to_string(bits) + " bits in " + std::to_string(planes) + " planes";
        return false;
    }
    if (!size_allowed(width, height, out, error)) return false;
    if (line * 8u < static_cast<unsigned>(width) * bits) {
        error = "a PCX whose lines are shorter than the picture";
        return false;
    }
    const std::size_t scan = static_cast<std::size_t>(line) * planes;
    std::vector<std::uint8_t> lines(scan * static_cast<std::size_t>(height));
    std::size_t at = 128;
    for (std::size_t done = 0; done < lines.size();) {
        if (at >= size) {
            error = picture_cut_short;
            return false;
        }
        std::size_t count = 1;
        std::uint8_t value = data[at++];
        if (value >= 0xC0) {
            count = value & 0x3F;
            if (at >= size) {
                error = picture_cut_short;
                return false;
            }
            value = data[at++];
        }
        for (; count > 0 && done < lines.size(); --count) lines[done++] = value;
    }
    std::vector<std::uint8_t> table;
    if (indexed8) {
        if (size < 769 || data[size - 769] != 0x0C) {
            error = "a 256-colour PCX without its colour table";
            return false;
        }
        table.assign(data + size - 768, data + size);
    } else if (planes == 4) {
        table.assign(data + 16, data + 16 + 48);
    } else {
        table = {0, 0, 0, 255, 255, 255};  // one plane: black and white
    }
    const auto pixels = static_cast<std::size_t>(width * height);
    out.rgb.assign(pixels * 3, 0);
    if (!rgb24) {
        out.indices.assign(pixels, 0);
        out.colors = static_cast<int>(table.size() / 3);
    }
    for (long y = 0; y < height; ++y) {
        const std::uint8_t* row = &lines[scan * static_cast<std::size_t>(y)];
        for (long x = 0; x < width; ++x) {
            const std::size_t p = static_cast<std::size_t>(y * width + x);
            if (rgb24) {
                for (unsigned k = 0; k < 3; ++k)
                    out.rgb[p * 3 + k] = row[k * line + static_cast<std::size_t>(x)];
                continue;
            }
            unsigned k = 0;
            if (indexed8) {
                k = row[x];
            } else {
                for (unsigned plane = 0; plane < planes; ++plane)
                    k |= ((row[plane * line + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1u) << plane;
            }
            out.indices[p] = static_cast<std::uint8_t>(k);
            if (k < table.size() / 3) std::memcpy(&out.rgb[p * 3], &table[k * 3], 3);
        }
    }
    out.format = "PCX";
    return true;
}

}  // namespace

bool decode_picture(const std::uint8_t* data, std::size_t size, picture& out, std::string& error) {
    out = picture{};
    error.clear();
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return decode_png(data, size, out, error);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return decode_jpeg(data, size, out, error);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return decode_bmp(data, size, out, error);
    if (size >= 4 && data[0] == 0x0A && data[1] <= 5 && data[2] == 1)
        return decode_pcx(data, size, out, error);
    error = "not a PNG, JPEG, BMP or PCX picture";
    return false;
}
