// from-image and preview of a 1920 x 1080 picture against decoding it alone: the
// median time of each over several runs, the quantising or drawing as a ratio to
// the decoding, and each one's peak memory (a child process per measurement).
// Usage: bench/picture_time [RUNS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "picture/picture_colors.h"
#include "picture/picture_file.h"
#include "picture/picture_render.h"
#include "picture_files.h"
#include "test_files.h"

namespace {

// A picture with what photographs have: smooth gradients, texture, edges and flat areas.
test_picture photograph_like(int width, int height) {
    test_picture p = blank_picture(width, height);
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            const int n = static_cast<int>(noise >> 27) - 16;
            const double wave = std::sin(u * 9 + std::cos(v * 7) * 2) * 0.5 + 0.5;
            int r = static_cast<int>(255 * (0.2 + 0.6 * u * wave)) + n;
            int g = static_cast<int>(255 * (0.3 + 0.5 * v * (1 - wave))) + n;
            int b = static_cast<int>(255 * (0.6 - 0.4 * u * v)) + n;
            if ((x / 240 + y / 270) % 5 == 0) r = 200, g = 40, b = 30;  // flat patches
            auto clamp = [](int c) { return static_cast<std::uint8_t>(std::clamp(c, 0, 255)); };
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
            p.rgb[at] = clamp(r), p.rgb[at + 1] = clamp(g), p.rgb[at + 2] = clamp(b);
        }
    return p;
}

struct measured {
    double seconds;
    long peak_kb;
};

// Runs work in a child `runs` times: the median wall time and the largest peak memory.
measured in_child(const std::function<void()>& work, int runs) {
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        int pipe_fd[2];
        if (::pipe(pipe_fd) != 0) std::exit(1);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const auto start = std::chrono::steady_clock::now();
            work();
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (::write(pipe_fd[1], &s, sizeof s) != sizeof s) ::_exit(1);
            ::_exit(0);
        }
        double s = 0;
        if (::read(pipe_fd[0], &s, sizeof s) != sizeof s) std::exit(1);
        ::close(pipe_fd[0]), ::close(pipe_fd[1]);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        times.push_back(s);
        peak = std::max(peak, usage.ru_maxrss);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], peak};
}

picture decoded(const std::vector<std::uint8_t>& bytes) {
    picture p;
    std::string error;
    if (!decode_picture(bytes.data(), bytes.size(), p, error)) {
        std::fprintf(stderr, "picture_time: %s\n", error.c_str());
        std::exit(1);
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    scratch_dir dir;
    const test_picture source = photograph_like(1920, 1080);
    write_test_png(dir / "p.png", source);
    write_test_jpeg(dir / "p.jpg", source, 90);
    palette colors{};
    {
        const std::vector<picture_color> q =
            quantise_colors(picture_histogram(decoded(read_bytes(dir / "p.png"))), 16);
        for (std::size_t i = 0; i < q.size(); ++i) colors[i] = q[i].color;
    }
    const measured idle = in_child([] {}, runs);
    std::printf(
        "1920 x 1080, median of %d runs, each in a child of its own; a child doing\n"
        "nothing peaks at %.1f MB (the benchmark's own picture), included below\n",
        runs, static_cast<double>(idle.peak_kb) / 1024.0);
    std::printf("%-6s %-22s %9s %9s %10s\n", "file", "work", "ms", "/ decode", "peak MB");
    for (const char* name : {"p.png", "p.jpg"}) {
        const std::vector<std::uint8_t> bytes = read_bytes(dir / name);
        const measured decode = in_child([&] { decoded(bytes); }, runs);
        struct row {
            const char* what;
            std::function<void()> work;
        };
        const row rows[] = {
            {"decode alone", [&] { decoded(bytes); }},
            {"from-image", [&] { quantise_colors(picture_histogram(decoded(bytes)), 16); }},
            {"preview", [&] { render_in_palette(decoded(bytes), colors, dither_kind::none); }},
            {"preview ordered", [&] { render_in_palette(decoded(bytes), colors, dither_kind::ordered); }},
            {"preview diffusion", [&] { render_in_palette(decoded(bytes), colors, dither_kind::diffusion); }},
        };
        for (const auto& r : rows) {
            const measured m = std::string(r.what) == "decode alone" ? decode : in_child(r.work, runs);
            // The ratio the goal is set in: the work beyond decoding, over the decoding.
            std::printf("%-6s %-22s %9.1f %9.2f %10.1f\n", name + 2, r.what, m.seconds * 1000,
                        (m.seconds - decode.seconds) / decode.seconds,
                        static_cast<double>(m.peak_kb) / 1024.0);
        }
    }
    return 0;
}
