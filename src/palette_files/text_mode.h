// The text-mode encoding every file of the program passes through: a data byte 0x0A
// is stored as 0x0D 0x0A; reading drops a 0x0D that stands right before 0x0A.
#pragma once

#include <cstddef>
#include <cstdint>

// out must have room for 2 * length bytes; returns the number written.
std::size_t text_mode_encode(const std::uint8_t* data, std::size_t length, std::uint8_t* out);

// out must have room for length bytes; returns the number of data bytes. A 0x0D
// that stands last is data, as it is at the end of a file.
std::size_t text_mode_decode(const std::uint8_t* stored, std::size_t length, std::uint8_t* out);
