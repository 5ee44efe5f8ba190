// Reading a picture's file whole (pictures are larger than palettes) and decoding it.
#include "palette_tool/picture_input.h"

#include "palette_tool/palette_operation.h"
#include "palette_tool/tool.h"

namespace {

// A compressed picture of the largest size decode_picture takes fits well within this.
constexpr std::size_t picture_file_max_bytes = std::size_t{1} << 30;

}  // namespace

picture load_picture(const std::string& path) {
    const std::string name = display_name(path);
    const byte_string bytes = read_input(path, picture_file_max_bytes);
    picture p;
    std::string error;
    if (!decode_picture(bytes.data(), bytes.size(), p, error)) input_error(name + ": " + error);
    return p;
}
