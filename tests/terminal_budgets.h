// The most bytes tinctor may send a terminal for a frame and for single keys, on the
// dynamic-palette path and on the 24-bit path; the pty tests and bench/ both hold to them.
#pragma once

#include <cstddef>

// Either path: 1.3 times the 16 OSC 4 of the swatches and the cells with the cheapest moves.
inline constexpr std::size_t budget_full_frame = 5564;
inline constexpr std::size_t budget_plus_dynamic = 64;  // one entry redefined, one value redrawn
inline constexpr std::size_t budget_move_dynamic = 48;  // a right or up key: the markers move
inline constexpr std::size_t budget_step_dynamic = 48;  // I or D: the step redrawn
inline constexpr std::size_t budget_plus_24_bit = 600;  // the swatch's cells repainted
