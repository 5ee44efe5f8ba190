// The editor's screen drawn straight on a vga_device, with the same operations the
// editor makes, for the renderer's tests and benchmark.
#pragma once

#include <cstdio>

#include "platform/vga/vga_device.h"
#include "platform/vga/vga_palette.h"

class editor_like_screen {
public:
    explicit editor_like_screen(vga_device& device) : d_(device) {}

    // The start screen with the standard colours, the marker on entry 0's red.
    void draw() {
        d_.set_mode(19);
        int x = 27, y = 70;
        for (int i = 0; i < 16; ++i) {
            d_.set_color(static_cast<short>(16 + i));
            d_.fill_rect(3, x, y, x + 27, y + 30);
            x += 32;
            if (x > 251) {
                x = 27;
                y = 108;
            }
            values_[i] = vga_standard_colors[i];
            set_register(i);
        }
        d_.remap_entry(1, 0x3C3C3C);
        d_.set_text_color(1);
        write_at(1, 12, "TINCTOR");
        const char* labels[] = {"R:", "G:", "B:"};
        for (int c = 0; c < 3; ++c) {
            write_at(6 + c, 1, labels[c]);
            write_at(19 + c, 1, labels[c]);
        }
        for (int i = 0; i < 16; ++i) show_values(i);
        show_step();
        move_markers(0, 0);
    }

    // +: the current component up by the step, its value field and its swatch.
    void plus() {
        std::uint8_t& v = component(values_[entry_], component_);
        v = static_cast<std::uint8_t>((v + step_) & 63);
        show_values(entry_);
        set_register(entry_);
    }
    void right() { move_markers((entry_ + 1) % 16, component_); }
    void up() { move_markers(entry_, (component_ + 2) % 3); }
    void step_up() {
        if (step_ < 15) ++step_;
        show_step();
    }
    void write_at(int row, int column, const char* text) {
        d_.set_text_pos(row, column);
        d_.write_text(text);
    }

    static int value_row(int entry, int comp) { return (entry < 8 ? 5 : 18) + comp + 1; }
    static int value_column(int entry) { return 4 + 4 * (entry % 8); }

private:
    static std::uint8_t& component(vga_rgb& c, int comp) {
        return comp == 0 ? c.red : comp == 1 ? c.green : c.blue;
    }
    void set_register(int entry) {
        const vga_rgb& c = values_[entry];
        d_.remap_entry(16 + entry, static_cast<std::uint32_t>(c.red | (c.green << 8) | (c.blue << 16)));
    }
    void show_values(int entry) {
        char field[8];
        for (int comp = 0; comp < 3; ++comp) {
            std::snprintf(field, sizeof field, " %2x", component(values_[entry], comp));
            write_at(value_row(entry, comp), value_column(entry), field);
        }
    }
    void show_step() {
        char text[16];
        std::snprintf(text, sizeof text, "STEP = %x ", step_);
        write_at(3, 27, text);
    }
    void move_markers(int entry, int comp) {
        write_at(value_row(entry_, component_), value_column(entry_) - 1, " ");
        write_at(value_row(entry_, component_), value_column(entry_) + 3, " ");
        entry_ = entry;
        component_ = comp;
        write_at(value_row(entry_, component_), value_column(entry_) - 1, ">");
        write_at(value_row(entry_, component_), value_column(entry_) + 3, "<");
    }

    vga_device& d_;
    vga_rgb values_[16]{};
    int entry_ = 0, component_ = 0, step_ = 1;
};
