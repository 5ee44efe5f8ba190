// Fuzzes the key text of tinctor-script: every code it gives is a byte, and the
// codes written back as <0xHH> names read the same.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/script/script_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<int> codes;
    const std::string message = script_parse_keys(text, codes);
    for (int code : codes)
        if (code < 0 || code > 255) std::abort();
    if (!message.empty()) return 0;

    std::string written;
    for (int code : codes) {
        char name[8];
        std::snprintf(name, sizeof name, "<0x%02x>", code);
        written += name;
    }
    std::vector<int> again;
    if (!script_parse_keys(written, again).empty() || again != codes) std::abort();
    return 0;
}
