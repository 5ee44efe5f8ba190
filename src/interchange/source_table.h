// What the palette tables written as program source share (assembler, Pascal, C,
// BASIC): their integer literals with the line each stands on, comments left out,
// and 48 of them taken as 16 six-bit colours in register order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/palette.h"

struct source_number {
    long value;
    long line;
};

// How a language writes comments and numbers.
struct source_syntax {
    const char* line_comment;  // to the end of the line, or nullptr
    const char* block_open;    // a block comment, or nullptr
    const char* block_close;
    bool h_suffix;       // 2Ah (assemblers)
    bool dollar_hex;     // $2A (Pascal, TASM)
    bool ampersand_hex;  // &H2A (BASIC)
};

// The integer literals of text (decimal, 0x hexadecimal, and the syntax's own forms)
// outside comments and quotes; a number a letter or digit joins (a name like COLOR_1)
// is no literal.
std::vector<source_number> source_numbers(std::string_view text, const source_syntax& syntax);

// 48 numbers (at least; the first 48 count) as red, green and blue of registers 0 to
// 15, each checked as six bits at its line.
palette source_palette(const std::vector<source_number>& numbers, std::size_t first, reading_notes& notes);

// text with everything before the initializer that follows the first "=" and then
// open (a "(" or "{") blanked, lines kept, so that array bounds are not taken as
// levels; text unchanged when there is no such "=".
std::string initializer_only(std::string_view text, char open);

// The colours as the rows of an array's initializer, one a line:
// "    {red, green, blue},", open and close around each, no comma after the last.
std::string initializer_rows(const palette& colors, char open, char close);
