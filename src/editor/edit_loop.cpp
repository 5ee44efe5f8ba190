// The edit loop: one key at a time, one branch on the key code.
#include "editor/editor.h"
#include "palette_files/save_palette.h"
#include "platform/keyboard.h"
#include "platform/system.h"

namespace {

// Only a..z change, so the 0 of an extended key and codes 128..255 survive.
int to_upper_key(int k) { return (k >= 'a' && k <= 'z') ? k - 0x20 : k; }

std::uint8_t& current_value(editor_state& state) {
    palette_entry& e = state.working_palette[state.current_color];
    switch (state.current_component) {
    case component_red:
        return e.red;
    case component_green:
        return e.green;
    default:
        return e.blue;
    }
}

void show_current_entry(const editor_state& state) {
    const palette_entry& e = state.working_palette[state.current_color];
    show_entry_values(e.blue, e.green, e.red, state.current_color);
    set_display_color(e.blue, e.green, e.red, static_cast<std::int16_t>(swatch_base + state.current_color));
}

[[noreturn]] void leave_editor(const editor_state& state, bool set_palette) {
    gfx_set_mode(gfx_mode_default);
    if (set_palette) {
        for (std::int16_t i = 0; i < palette_size; ++i) {
            const palette_entry& e = state.working_palette[i];
            set_display_color(e.blue, e.green, e.red, i);
        }
    }
    gfx_write_text("Thanks for Using TINCTOR v1.0\nK.Oxnar\n");
    sys_exit(0);
}

}  // namespace

void edit_loop(editor_state& state) {
    for (;;) {
        int k = kbd_read_key();
        if (k == 'Q' || k == 'q' || k == 'E' || k == 'e') leave_editor(state, k == 'E' || k == 'e');
        k = to_upper_key(k);
        if (k == 0) k = kbd_read_key();  // an extended key: its scan code, as it comes
        edit_key(state, k);
    }
}

void edit_key(editor_state& state, int k) {
    const std::int16_t old_color = state.current_color;
    const std::int16_t old_component = state.current_component;
    switch (k) {
    case 0x2B: {  // +
        std::uint8_t& v = current_value(state);
        const int result = v + state.step;
        v = static_cast<std::uint8_t>(result > 63 ? result - 64 : result);
        show_current_entry(state);
        break;
    }
    case 0x2D: {  // - and Alt+X
        std::uint8_t& v = current_value(state);
        v = static_cast<std::uint8_t>(v >= state.step ? v - state.step : 64 - state.step);
        show_current_entry(state);
        break;
    }
    case 0x42:  // B and F8
        save_palette('B');
        break;
    case 0x44:  // D and F10
        if (state.step > 1) --state.step;
        show_step(state.step);
        break;
    case 0x47:  // G and Home
        save_palette('G');
        break;
    case 0x48:  // up and H
        if (--state.current_component < component_red) state.current_component = component_blue;
        move_markers(old_color, old_component, state.current_color, state.current_component);
        break;
    case 0x49:  // I and Page Up
        if (state.step < 15) ++state.step;
        show_step(state.step);
        break;
    case 0x4B:  // left and K
        if (--state.current_color < 0) state.current_color = palette_size - 1;
        move_markers(old_color, old_component, state.current_color, state.current_component);
        break;
    case 0x4D:  // right and M
        if (++state.current_color >= palette_size) state.current_color = 0;
        move_markers(old_color, old_component, state.current_color, state.current_component);
        break;
    case 0x50:  // down and P
        if (++state.current_component > component_blue) state.current_component = component_red;
        move_markers(old_color, old_component, state.current_color, state.current_component);
        break;
    case 0x53:  // S and Delete
        save_palette('S');
        break;
    default:  // every other code, Page Down's 0x51 among them, does nothing
        break;
    }
}
