// Console service: formatted output to standard output and the typed-line reader.
#pragma once

#include <cstddef>

void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A name as con_printf may print it: where standard output is a terminal, its
// control characters written visibly (\x1b); elsewhere the name itself. Valid until
// the next call.
const char* con_shown(const char* name);

// Reads one line from the keyboard into buffer (always NUL-terminated), echoing it
// from the text position in the text colour within echo_columns cells: a line
// longer than that shows its tail. Backspace edits, Enter ends the line, and
// characters beyond the buffer are refused. Returns false when the input ended
// before Enter; the buffer then holds an empty string.
bool con_read_line(char* buffer, std::size_t size, int echo_columns);
