// The editor itself on the in-process front end: its start-up screen and its keys,
// drawn by the editor's own routines into the services' device, for the renderer's
// tests and benchmark. One session at a time: the services own one device.
#pragma once

#include "editor/editor.h"
#include "platform/vga/vga_device.h"

// Key codes of the edit loop, as edit_key takes them.
enum : int { editor_plus = 0x2B, editor_up = 0x48, editor_step_up = 0x49, editor_right = 0x4D };

class editor_session {
public:
    // The screen the editor starts with when given no file: the standard colours,
    // the marker on entry 0's red.
    editor_session();

    const vga_device& device() const;
    // What changed since the last call, as the services hand it to a front end.
    vga_damage take_damage();
    void key(int code) { edit_key(state_, code); }

private:
    editor_state state_{};
};
