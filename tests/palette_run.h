// tinctor-palette run as a subprocess, its standard streams read back.
#pragma once

#include <string>
#include <vector>

#include "program_run.h"
#include "test_files.h"

struct palette_run {
    int exit_code = -1;
    std::string out, err;
};

// Runs tinctor-palette with args in cwd (a scratch directory if empty), input on its standard input.
inline palette_run run_palette(const std::vector<std::string>& args, const std::string& input = "",
                               const std::string& cwd = "") {
    scratch_dir io;
    write_bytes(io / "in", {input.begin(), input.end()});
    std::vector<std::string> argv = {TINCTOR_PALETTE};
    argv.insert(argv.end(), args.begin(), args.end());
    palette_run r;
    r.exit_code = run_child(argv, cwd.empty() ? io.path() : cwd, {io / "in", io / "out", io / "err"});
    r.out = read_text(io / "out");
    r.err = read_text(io / "err");
    return r;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
