// The editor screen: swatches, labels, value fields, the step and the markers.
#include <cstdio>

#include "editor/editor.h"

namespace {

constexpr short swatch_x = 27;
constexpr short upper_swatch_y = 70;
constexpr short lower_swatch_y = 108;
constexpr short swatch_width = 28;
constexpr short swatch_height = 31;
constexpr short slot_pitch = 32;

// Text row of an entry's component (1 red, 2 green, 3 blue) and column of its value field.
short value_row(int entry, int component) { return static_cast<short>((entry < 8 ? 5 : 18) + component); }
short value_column(int entry) { return static_cast<short>(4 + 4 * (entry % 8)); }

void write_at(short row, short column, const char* text) {
    gfx_set_text_pos(row, column);
    gfx_write_text(text);
}

}  // namespace

void draw_swatches() {
    short x = swatch_x;
    short y = upper_swatch_y;
    for (int i = 0; i < palette_size; ++i) {
        gfx_set_color(static_cast<short>(swatch_base + i));
        gfx_fill_rect(gfx_fill, x, y, static_cast<short>(x + swatch_width - 1),
                      static_cast<short>(y + swatch_height - 1));
        x = static_cast<short>(x + slot_pitch);
        if (x > 251) {
            x = swatch_x;
            y = lower_swatch_y;
        }
    }
    gfx_set_color(label_color);
}

void draw_labels() {
    gfx_remap_entry(label_color, 0x3C3C3C);
    gfx_set_text_color(label_color);
    write_at(1, 12, "TINCTOR");
    write_at(6, 1, "R:");
    write_at(7, 1, "G:");
    write_at(8, 1, "B:");
    write_at(19, 1, "R:");
    write_at(20, 1, "G:");
    write_at(21, 1, "B:");
}

void show_entry_values(std::uint8_t blue, std::uint8_t green, std::uint8_t red, int entry) {
    const short row = value_row(entry, component_red);
    const short column = value_column(entry);
    char field[8];
    std::snprintf(field, sizeof field, " %2x", red);
    write_at(row, column, field);
    std::snprintf(field, sizeof field, " %2x", green);
    write_at(static_cast<short>(row + 1), column, field);
    std::snprintf(field, sizeof field, " %2x", blue);
    write_at(static_cast<short>(row + 2), column, field);
}

void show_step(std::uint8_t step) {
    const gfx_text_pos saved = gfx_get_text_pos();
    char text[16];
    std::snprintf(text, sizeof text, "STEP = %x ", step);
    write_at(3, 27, text);
    gfx_set_text_pos(saved.row, saved.column);
}

void move_markers(int old_entry, int old_component, int new_entry, int new_component) {
    short row = value_row(old_entry, old_component);
    short column = value_column(old_entry);
    write_at(row, static_cast<short>(column - 1), " ");
    write_at(row, static_cast<short>(column + 3), " ");
    row = value_row(new_entry, new_component);
    column = value_column(new_entry);
    write_at(row, static_cast<short>(column - 1), ">");
    write_at(row, static_cast<short>(column + 3), "<");
}

void set_display_color(std::uint8_t blue, std::uint8_t green, std::uint8_t red, std::int16_t index) {
    const packed_color color = blue * 65536u + green * 256u + red;
    gfx_remap_entry(index, color);
}
