// Keyboard service: one key at a time, an extended key as 0 and then its scan code.
#pragma once

// Waits for a key without echo and returns 0..255. When the input has ended the
// program ends as the break key ends it.
int kbd_read_key();
