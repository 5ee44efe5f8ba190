// The editor's state and routines: start-up, the edit loop and the editor screen.
#pragma once

#include <cstdint>

#include "palette_files/palette_file.h"  // swatch_base
#include "platform/display.h"

// One colour of the working palette, stored blue, green, red; each 0 to 63.
struct palette_entry {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
};

inline constexpr int palette_size = 16;
inline constexpr std::int16_t label_color = 1;  // display index of all editor text

enum : std::int16_t { component_red = 1, component_green = 2, component_blue = 3 };

struct editor_state {
    palette_entry working_palette[palette_size];
    std::int16_t current_color;      // 0 to 15
    std::int16_t current_component;  // 1 red, 2 green, 3 blue
    std::uint8_t step;               // 1 to 15
};

// The entry routine: the command line, the mode switch, the screen, the edit loop.
[[noreturn]] void tinctor_main(int argc, char** argv);

// Start-up
void init_editor_state(editor_state& state);
void read_display_palette(palette_entry* working_palette);
void enter_graphics_mode(std::int16_t mode);
[[noreturn]] void show_help();
// The whole editor screen for state, drawn in mode 19 as the editor starts.
void draw_editor_screen(const editor_state& state);

// Edit loop
[[noreturn]] void edit_loop(editor_state& state);
// One key of the edit loop other than Q and E: an extended key's scan code, or any
// other code with a..z in upper case.
void edit_key(editor_state& state, int code);

// Editor screen
void draw_swatches();
void draw_labels();
void show_entry_values(std::uint8_t blue, std::uint8_t green, std::uint8_t red, int entry);
void show_step(std::uint8_t step);
void move_markers(int old_entry, int old_component, int new_entry, int new_component);
void set_display_color(std::uint8_t blue, std::uint8_t green, std::uint8_t red, std::int16_t index);
