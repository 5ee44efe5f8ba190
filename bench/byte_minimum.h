// The model minimums the byte figures are compared with: the fewest bytes, in the
// sequences xterm and its kind accept, that make a terminal show what a program showed.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "terminal_model.h"

// From the screen `from` to one that looks like `to`: the private modes that differ,
// one OSC 4 for the entries to's cells use whose colour differs, the cells that look
// different in order (or all of them after a clear, if cheaper), each reached by the
// cheapest cursor move and pen change, then the cursor where to has it if shown.
// Runs of cells are printed one by one: no repeat or erase sequences.
std::string minimum_update(const terminal_model& from, const terminal_model& to);
std::size_t minimum_update_bytes(const terminal_model& from, const terminal_model& to);

// What leaving must send to put the terminal back as it was before the program ran,
// from the screen `before` leaving to `after` it: the entries of 16 and up that the
// cells of `before` show (all a program needs to have set), given back in the
// spelling the terminal reported (or reset where it reported none), the entries 0-15
// as the program leaves them where they differ from what was reported, the private
// modes and the pen back to their defaults, and the text printed on the way out.
// The sequences, without the text:
std::string minimum_exit_sequences(const terminal_model& before, const terminal_model& after,
                                   const std::map<int, std::string>& reported);
std::size_t minimum_exit_bytes(const terminal_model& before, const terminal_model& after,
                               const std::map<int, std::string>& reported);
