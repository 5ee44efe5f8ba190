// What a front end provides to the services: keys in, output out, and its exit.
// Each executable links exactly one front end.
#pragma once

#include <cstddef>

class vga_device;

// The emulated display all services draw on; owned by the services.
vga_device& fe_device();

// Shows the device's damage, waits for the next key code and returns 0..255,
// or -1 when the input has ended.
int fe_read_code();

// Whether the text cursor is shown where the next typed character lands (while a
// line is read).
void fe_show_cursor(bool shown);

// Text the program prints to standard output.
void fe_write_stdout(const char* text, std::size_t length);

// Called once before the process ends with code.
void fe_shutdown(int code);
