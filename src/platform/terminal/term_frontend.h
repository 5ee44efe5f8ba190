// The terminal front end: the device shown on the controlling terminal.
#pragma once

// Opens the terminal, learns its colours and size; call before the program starts.
void term_start();
