// Reading a picture's file whole (pictures are larger than palettes) and decoding it.
#include "palette_tool/picture_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "palette_tool/palette_operation.h"
#include "palette_tool/tool.h"

namespace {

// A compressed picture of the largest size decode_picture takes fits well within this.
constexpr std::size_t picture_file_max_bytes = std::size_t{1} << 30;

}  // namespace

picture load_picture(const std::string& path) {
    const std::string name = display_name(path);
    const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) input_error("cannot read " + name + ": " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        input_error("cannot read " + name + ": it is a directory");
    std::vector<std::uint8_t> bytes;
    if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) input_error("cannot read " + name + ": " + std::strerror(errno));
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (bytes.size() > picture_file_max_bytes)
            input_error("cannot read " + name + ": the file is too large");
    }
    if (fd != STDIN_FILENO) ::close(fd);
    picture p;
    std::string error;
    if (!decode_picture(bytes.data(), bytes.size(), p, error)) input_error(name + ": " + error);
    return p;
}
