// Fuzzes the terminal input decoder: however the bytes are split or spaced, the same
// keys and replies come out, and every key is a well-formed key code.
#include <cstdlib>
#include <vector>

#include "platform/terminal/term_input.h"

namespace {

void check_well_formed(const std::vector<term_event>& events) {
    for (const auto& e : events) {
        switch (e.kind) {
        case term_event::key:
            if (e.count == 1 && (e.codes[0] < 1 || e.codes[0] > 255)) std::abort();
            if (e.count == 2 && (e.codes[0] != 0 || e.codes[1] < 1 || e.codes[1] > 255)) std::abort();
            if (e.count != 1 && e.count != 2) std::abort();
            break;
        case term_event::palette_reply:
            if (e.index < -1 || e.index > 255) std::abort();
            if (e.color.red > 63 || e.color.green > 63 || e.color.blue > 63) std::abort();
            if (e.reported.compare(0, 4, "rgb:") != 0) std::abort();
            break;
        case term_event::device_attributes:
            break;
        case term_event::mode_report:
            if (e.index < 0 || e.index > 99999 || e.count < 0 || e.count > 4) std::abort();
            break;
        case term_event::version_reply:
            if (e.reported.size() > 62) std::abort();  // the text buffer less the head
            break;
        default:
            break;
        }
    }
}

bool same(const std::vector<term_event>& a, const std::vector<term_event>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].count != b[i].count || a[i].codes[0] != b[i].codes[0] ||
            a[i].codes[1] != b[i].codes[1] || a[i].index != b[i].index || !(a[i].color == b[i].color) ||
            a[i].reported != b[i].reported)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool replies_due = (data[0] & 1) != 0;  // the first byte only picks the mode
    ++data;
    --size;

    term_input_decoder whole;
    whole.expect_replies(replies_due);
    std::vector<term_event> expected;
    whole.feed(data, size, expected);
    whole.flush(expected);
    check_well_formed(expected);

    // One read, or two split anywhere: the same events.
    for (std::size_t at = 1; at < size; ++at) {
        term_input_decoder d;
        d.expect_replies(replies_due);
        std::vector<term_event> events;
        d.feed(data, at, events);
        d.feed(data + at, size - at, events);
        d.flush(events);
        if (!same(events, expected)) std::abort();
    }

    // A byte a read with a silence after each: only the silence after an Esc, after
    // Esc and an introducer, or inside the head of a version reply (ESC P >|), may
    // change what the bytes mean, as those may be the Esc key or an Alt key.
    term_input_decoder slow;
    slow.expect_replies(replies_due);
    std::vector<term_event> events;
    for (std::size_t i = 0; i < size; ++i) {
        slow.feed(data + i, 1, events);
        const bool after_esc = i > 0 && data[i - 1] == 0x1B;
        const std::uint8_t b = data[i];
        const bool in_version_head =
            (after_esc && b == 'P') || (i > 1 && data[i - 2] == 0x1B && data[i - 1] == 'P' && b == '>');
        const bool key_may_end = b == 0x1B || in_version_head ||
                                 (after_esc && (b == '[' || b == 'O' || b == ']' || b == '^' || b == '_'));
        if (!key_may_end) slow.flush(events);
    }
    slow.flush(events);
    if (!same(events, expected)) std::abort();
    return 0;
}
