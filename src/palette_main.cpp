// tinctor-palette: converts palettes between the editor's forms, pixel-art tools
// and terminals, and shows one in the terminal.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "color/color_levels.h"
#include "interchange/conversion.h"
#include "palette_files/file_output.h"

#ifndef TINCTOR_VERSION
#define TINCTOR_VERSION "unknown"
#endif

namespace {

constexpr int exit_bad_input = 1;
constexpr int exit_bad_usage = 2;
// Far more than any palette format needs; a larger input is refused, not read.
constexpr std::size_t input_max_bytes = 4 << 20;

constexpr const char* usage_text =
    "Usage: tinctor-palette convert [OPTION]... INPUT [OUTPUT]\n"
    "  or:  tinctor-palette show [--from FORMAT] FILE\n"
    "  or:  tinctor-palette --list-formats | --help | --version\n";

constexpr const char* help_text =
    "Converts a 16-colour palette between the forms of the TINCTOR palette editor,\n"
    "pixel-art tools and terminals, or shows it.\n"
    "\n"
    "  convert INPUT [OUTPUT]   read INPUT and write it as OUTPUT (standard output\n"
    "                           if OUTPUT is missing or -); - as INPUT is standard input\n"
    "  show FILE                print the 16 colours with swatches in 24-bit colour\n"
    "\n"
    "Options:\n"
    "  -f, --from=FORMAT        the input's format (else recognised from the content\n"
    "                           or the name)\n"
    "  -t, --to=FORMAT          the output's format (else from OUTPUT's extension)\n"
    "      --foreground=REG     the register a terminal's foreground comes from (7)\n"
    "      --background=REG     the register of the background (0)\n"
    "      --cursor=REG         the register of the cursor (the foreground's)\n"
    "      --list-formats       list the formats, their extensions and directions\n"
    "  -h, --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 for bad input or a file that cannot be read or\n"
    "written, 2 for bad usage.\n";

[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "tinctor-palette: %s\n%sTry 'tinctor-palette --help' for more information.\n",
                 message.c_str(), usage_text);
    std::exit(exit_bad_usage);
}

[[noreturn]] void input_error(const std::string& message) {
    std::fprintf(stderr, "tinctor-palette: %s\n", message.c_str());
    std::exit(exit_bad_input);
}

std::string display_name(const std::string& path) { return path == "-" ? "standard input" : path; }

bool read_all(int fd, byte_string& bytes) {
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (bytes.size() > input_max_bytes) {
            errno = EFBIG;
            return false;
        }
    }
}

byte_string read_input(const std::string& path) {
    byte_string bytes;
    if (path == "-") {
        if (!read_all(STDIN_FILENO, bytes))
            input_error("cannot read standard input: " + std::string(std::strerror(errno)));
        return bytes;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        input_error("cannot read " + path + ": it is a directory");
    }
    if (fd < 0 || !read_all(fd, bytes)) input_error("cannot read " + path + ": " + std::strerror(errno));
    ::close(fd);
    return bytes;
}

bool write_all(int fd, const byte_string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void write_output(const std::string& path, const byte_string& bytes) {
    if (path == "-") {
        if (!write_all(STDOUT_FILENO, bytes))
            input_error("cannot write standard output: " + std::string(std::strerror(errno)));
        return;
    }
    output_file file;
    errno = 0;
    if (!output_open(file, path.c_str()) || !output_commit(file, bytes.data(), bytes.size()))
        input_error("cannot write " + path + (errno != 0 ? ": " + std::string(std::strerror(errno)) : ""));
}

const palette_format* named_format(const char* name) {
    const palette_format* f = format_named(name);
    if (f == nullptr) usage_error(std::string("unknown format '") + name + "' (see --list-formats)");
    return f;
}

int register_number(const char* option, const char* text) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || v < 0 || v >= color_text_registers)
        usage_error(std::string("--") + option + " takes a register from 0 to 15, not '" + text + "'");
    return static_cast<int>(v);
}

// Reads the palette, printing what reading noticed; exits on bad input.
loaded_palette load_input(const std::string& path, const palette_format* from) {
    const byte_string bytes = read_input(path);
    const std::string name = display_name(path);
    try {
        loaded_palette loaded = load_palette(bytes, path, from);
        if (loaded.guessed)
            std::fprintf(stderr, "tinctor-palette: %s: guessed the format %s from the content\n",
                         name.c_str(), loaded.format->name);
        for (const auto& line : describe_notes(name, loaded.notes))
            std::fprintf(stderr, "tinctor-palette: %s\n", line.c_str());
        return loaded;
    } catch (const bad_input& error) {
        input_error(describe_error(name, error));
    }
}

void list_formats() {
    for (const auto& f : palette_formats())
        std::printf("%-17s %-24s %s\n", f.name, f.extensions,
                    f.read && f.write ? "read and write"
                    : f.read          ? "read"
                                      : "write");
}

void show(const loaded_palette& loaded) {
    std::printf("swatch  reg  6-bit (hex)  8-bit    ANSI\n");
    for (int i = 0; i < color_text_registers; ++i) {
        const dac_color c = loaded.colors[static_cast<std::size_t>(i)];
        std::printf("\033[48;2;%d;%d;%dm      \033[0m  %3d   %2x %2x %2x    %s  %4d\n", color_8_bits(c.red),
                    color_8_bits(c.green), color_8_bits(c.blue), i, c.red, c.green, c.blue,
                    hex_8_bits(c).c_str(), color_ansi_of_register[i]);
    }
}

enum option_id { opt_list = 256, opt_version, opt_foreground, opt_background, opt_cursor };

}  // namespace

int main(int argc, char** argv) {
    static const option options[] = {
        {"from", required_argument, nullptr, 'f'},
        {"to", required_argument, nullptr, 't'},
        {"foreground", required_argument, nullptr, opt_foreground},
        {"background", required_argument, nullptr, opt_background},
        {"cursor", required_argument, nullptr, opt_cursor},
        {"list-formats", no_argument, nullptr, opt_list},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, opt_version},
        {nullptr, 0, nullptr, 0},
    };
    const palette_format* from = nullptr;
    const palette_format* to = nullptr;
    terminal_extras extras;
    bool cursor_given = false;
    argv[0] = const_cast<char*>("tinctor-palette");  // getopt's messages name the program
    opterr = 1;
    int c;
    while ((c = getopt_long(argc, argv, "f:t:h", options, nullptr)) != -1) {
        switch (c) {
        case 'f':
            from = named_format(optarg);
            break;
        case 't':
            to = named_format(optarg);
            break;
        case opt_foreground:
            extras.foreground = register_number("foreground", optarg);
            break;
        case opt_background:
            extras.background = register_number("background", optarg);
            break;
        case opt_cursor:
            extras.cursor = register_number("cursor", optarg);
            cursor_given = true;
            break;
        case opt_list:
            list_formats();
            return 0;
        case 'h':
            std::printf("%s\n%s", usage_text, help_text);
            return 0;
        case opt_version:
            std::printf("tinctor-palette %s\n", TINCTOR_VERSION);
            return 0;
        default:
            std::fprintf(stderr, "Try 'tinctor-palette --help' for more information.\n");
            return exit_bad_usage;
        }
    }
    // The cursor follows the foreground unless it is given.
    if (!cursor_given) extras.cursor = extras.foreground;

    if (optind >= argc) usage_error("missing command: convert or show");
    const std::string command = argv[optind++];
    const int operands = argc - optind;
    if (command == "show") {
        if (operands != 1) usage_error("show takes one FILE");
        if (to != nullptr) usage_error("show does not take --to");
        show(load_input(argv[optind], from));
        return 0;
    }
    if (command != "convert") usage_error("unknown command '" + command + "'");
    if (operands < 1 || operands > 2) usage_error("convert takes INPUT and an optional OUTPUT");
    const std::string input = argv[optind];
    const std::string output = operands == 2 ? argv[optind + 1] : "-";
    if (to == nullptr && output != "-") to = format_of_path(output);
    if (to == nullptr)
        usage_error(output == "-" ? "name the output format with --to for standard output"
                                  : "cannot tell the output format from '" + output + "'; name it with --to");
    const loaded_palette loaded = load_input(input, from);
    byte_string bytes;
    try {
        bytes = to->write(loaded.colors, extras);
    } catch (const std::exception& error) {
        input_error(std::string("cannot write ") + to->name + ": " + error.what());
    }
    write_output(output, bytes);
    return 0;
}
