// Fuzzes the colour-reply parser: what it accepts is in range, reads the same again,
// and reads the same when the reply comes through the input decoder.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/term_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string osc(reinterpret_cast<const char*>(data), size);
    int index = 0;
    vga_rgb color{};
    std::string reported;
    if (!term_parse_palette_reply(osc, index, color, &reported)) return 0;
    if (index < -1 || index > 255) std::abort();
    if (color.red > 63 || color.green > 63 || color.blue > 63) std::abort();
    // The colour as written is the reply's tail, and read alone it gives the same colour.
    if (reported.compare(0, 4, "rgb:") != 0 || reported.size() > osc.size() ||
        osc.compare(osc.size() - reported.size(), reported.size(), reported) != 0)
        std::abort();
    int again_index = 0;
    vga_rgb again{};
    if (!term_parse_palette_reply("4;" + reported, again_index, again) || again_index != -1 ||
        !(again == color))
        std::abort();

    // The same reply as a terminal sends it, in either terminator.
    for (const std::string& terminator : {std::string("\a"), std::string("\033\\")}) {
        const std::string bytes = "\033]" + osc + terminator;
        term_input_decoder d;
        std::vector<term_event> events;
        d.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), events);
        if (osc.size() > 64) {  // longer than any colour reply: skipped whole
            if (!events.empty()) std::abort();
            continue;
        }
        if (events.size() != 1 || events[0].kind != term_event::palette_reply || events[0].index != index ||
            !(events[0].color == color) || events[0].reported != reported)
            std::abort();
    }
    return 0;
}
