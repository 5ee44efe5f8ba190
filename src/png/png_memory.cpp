// A PNG read from its bytes in memory through libpng.
#include "png/png_memory.h"

#include <cstring>

namespace {

void read_bytes(png_structp png, png_bytep into, png_size_t length) {
    auto* in = static_cast<png_memory_input*>(png_get_io_ptr(png));
    if (length > in->size - in->at) png_error(png, picture_cut_short);
    std::memcpy(into, in->data + in->at, length);
    in->at += length;
}

void keep_error(png_structp png, png_const_charp message) {
    auto* in = static_cast<png_memory_input*>(png_get_error_ptr(png));
    in->message = message;
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

}  // namespace

bool png_open_memory(png_memory_input& in, png_structp& png, png_infop& info) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, keep_error, ignore_warning);
    info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, read_bytes);
    return true;
}
