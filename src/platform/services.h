// The services' side of the seam: the one emulated device they own, for the code
// that starts them and for tests, which read it but never write it.
#pragma once

#include "platform/vga/vga_device.h"

// Puts the display in its state at power-on: the default mode, nothing known yet of
// the colours its registers hold.
void services_start();

const vga_device& services_device();
