#include "editor_session.h"

#include "fake_display.h"
#include "platform/keyboard.h"
#include "platform/services.h"

editor_session::editor_session() {
    fake_display_start();
    init_editor_state(state_);
    enter_graphics_mode(gfx_mode_graphics);
    draw_editor_screen(state_);
}

const vga_device& editor_session::device() const { return services_device(); }

vga_damage editor_session::take_damage() {
    // Asking for a key makes the services present what changed.
    fake_display_push_keys({0});
    kbd_read_key();
    return fake_display_take_presented();
}
