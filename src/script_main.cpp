// tinctor-script: runs the editor on the emulated display with keys from a script.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/editor.h"
#include "platform/script/script_frontend.h"
#include "platform/script/script_keys.h"
#include "platform/services.h"
#include "platform/visible_text.h"

namespace {

constexpr const char* usage =
    "usage: tinctor-script [--keys TEXT] [--keys-file FILE] [--registers FILE] [--no-mode-19]\n"
    "                      [--dump DIR] -- [program arguments...]\n";

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "tinctor-script: %s\n", text_for(STDERR_FILENO, message).c_str());
    std::exit(2);
}

bool read_file(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Sixteen lines "red green blue", each component 0 to 63.
void load_registers(const char* path, script_settings& settings) {
    std::string text;
    if (!read_file(path, text)) fail(std::string("cannot read ") + path);
    std::istringstream lines(text);
    for (int i = 0; i < 16; ++i) {
        int red = -1, green = -1, blue = -1;
        std::string line;
        if (!std::getline(lines, line)) fail(std::string(path) + ": expected 16 lines");
        std::istringstream fields(line);
        std::string rest;
        if (!(fields >> red >> green >> blue) || (fields >> rest) || red < 0 || red > 63 || green < 0 ||
            green > 63 || blue < 0 || blue > 63)
            fail(std::string(path) + ": line " + std::to_string(i + 1) +
                 ": expected red green blue, 0 to 63");
        settings.text_colors[i] = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                   static_cast<std::uint8_t>(blue)};
    }
}

}  // namespace

int main(int argc, char** argv) {
    script_settings settings;
    const char* registers = nullptr;
    int arg = 1;
    for (; arg < argc; ++arg) {
        const std::string option = argv[arg];
        const bool has_value = arg + 1 < argc;
        if (option == "--") {
            ++arg;
            break;
        } else if (option == "--keys" && has_value) {
            const std::string error = script_parse_keys(argv[++arg], settings.keys);
            if (!error.empty()) fail(error);
        } else if (option == "--keys-file" && has_value) {
            std::string text;
            if (!read_file(argv[++arg], text)) fail(std::string("cannot read ") + argv[arg]);
            const std::string error = script_parse_keys(text, settings.keys);
            if (!error.empty()) fail(error);
        } else if (option == "--registers" && has_value) {
            registers = argv[++arg];
        } else if (option == "--no-mode-19") {
            settings.has_mode_19 = false;
        } else if (option == "--dump" && has_value) {
            settings.dump_dir = argv[++arg];
            struct stat st;
            if (::stat(settings.dump_dir.c_str(), &st) != 0 && ::mkdir(settings.dump_dir.c_str(), 0777) != 0)
                fail("cannot make the dump directory " + settings.dump_dir);
        } else if (option == "--help" || option == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (registers != nullptr) {
        load_registers(registers, settings);
        settings.have_text_colors = true;
    }
    services_start();
    script_start(settings);

    // The editor sees its own name and the arguments after "--", unchanged.
    const int program_argc = argc - arg + 1;
    char** program_argv = argv + arg - 1;
    program_argv[0] = argv[0];
    tinctor_main(program_argc, program_argv);
}
