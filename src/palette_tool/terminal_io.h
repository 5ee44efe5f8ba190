// The running terminal for capture and apply: the front end's tty session (raw mode,
// restored on every exit and signal), and the palette as the device's registers.
#pragma once

#include <string>

#include "interchange/palette.h"
#include "platform/vga/vga_device.h"

// Opens the controlling terminal as the editor does; exits with 1 and a message when
// there is none, or it will not take raw mode.
void open_terminal(const char* command);
// Writes all of bytes to the terminal within a second; false if it would not take them.
bool write_terminal(const std::string& bytes);
// The palette in registers 0-15 of a device palette.
vga_device::palette registers_of(const palette& colors);
