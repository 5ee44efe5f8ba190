// The entry routine: initial state, the command line left to right, the mode switch
// and the screen build.
#include "editor/editor.h"
#include "palette_files/palette_file.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

// clang-format off
constexpr palette_entry standard_palette[palette_size] = {
    {0, 0, 0},    {42, 0, 0},   {0, 42, 0},   {42, 42, 0},   {0, 0, 42},   {42, 0, 42},
    {0, 21, 42},  {42, 42, 42}, {21, 21, 21}, {63, 21, 21},  {21, 63, 21}, {63, 63, 21},
    {21, 21, 63}, {63, 21, 63}, {21, 63, 63}, {63, 63, 63},
};
// clang-format on

}  // namespace

void init_editor_state(editor_state& state) {
    for (int i = 0; i < palette_size; ++i) state.working_palette[i] = standard_palette[i];
    state.current_color = 0;
    state.current_component = component_red;
    state.step = 1;
}

void read_display_palette(palette_entry* working_palette) {
    for (std::int16_t j = 0; j < palette_size; ++j) {
        const packed_color previous = read_back_color(j);
        working_palette[j].red = static_cast<std::uint8_t>(previous & 0xFF);
        working_palette[j].green = static_cast<std::uint8_t>((previous >> 8) & 0xFF);
        working_palette[j].blue = static_cast<std::uint8_t>((previous >> 16) & 0xFF);
    }
}

void enter_graphics_mode(std::int16_t mode) {
    if (gfx_set_mode(mode) == 0) {
        gfx_write_text("You do not posess appropriate\nvideo hardware\nSorry");
        sys_exit(1);
    }
}

void show_help() {
    con_printf("\n\tTINCTOR [PALETTE.EXT] [/S] [/R] [/H]\n");
    con_printf("\tWhere palette load can be specified by including file name.\n");
    con_printf("\tNote: TINCTOR does not expect to find any specific extension.\n\n");
    con_printf("Options:/S = load palette from file specified,to set it and exit\n");
    con_printf("\t/R = read palette from palette registers, \n");
    con_printf("\t     When option /R is used no other arguments are expected.\n");
    con_printf("\t/H = Display this screen.\n\n");
    con_printf("Keys:\tS ..\tSave palette, Internal format.\n");
    con_printf("\tG ..\tSave palette, MSC format.\n");
    con_printf("\tB ..\tSave palette, Turbo C format.\n");
    con_printf("\tQ ..\tExit stright away. ( No save )\n");
    con_printf("\tE ..\tExit and set palette.\n");
    con_printf("\tI ..\tIncrease step.\n");
    con_printf("\tD ..\tDecrease step.\n");
    con_printf("\t<-> ..\tDecrease current value by step.\n");
    con_printf("\t<+> ..\tIncrease current value by step.\n");
    con_printf("\t<UP> ..\tNext component of this color.\n");
    con_printf("\t<DOWN>\tPrevious component of this color.\n");
    con_printf("\t<LEFT>\tNext color to the left.\n");
    con_printf("\t<RIGHT>\tNext color to the right.\n");
    sys_exit(0);
}

void tinctor_main(int argc, char** argv) {
    editor_state state;
    init_editor_state(state);

    for (int arg = 1; arg < argc; ++arg) {
        const char* text = argv[arg];
        if (text[0] == '/') {
            switch (text[1]) {
            case 'S':
                sys_exit(1);
            case 'H':
                show_help();
            case 'R':
                read_display_palette(state.working_palette);
                gfx_remap_entry(0, 0);
                break;
            default:  // unknown or lower-case letters and a lone slash are ignored
                break;
            }
        } else {
            load_palette_file(text);
            read_display_palette(state.working_palette);
        }
    }

    enter_graphics_mode(gfx_mode_graphics);
    draw_editor_screen(state);
    edit_loop(state);
}

void draw_editor_screen(const editor_state& state) {
    draw_swatches();
    for (int i = 0; i < palette_size; ++i) {
        const palette_entry& e = state.working_palette[i];
        set_display_color(e.blue, e.green, e.red, static_cast<std::int16_t>(swatch_base + i));
    }
    draw_labels();
    for (int i = 0; i < palette_size; ++i) {
        const palette_entry& e = state.working_palette[i];
        show_entry_values(e.blue, e.green, e.red, i);
    }
    show_step(state.step);
    move_markers(state.current_color, state.current_component, state.current_color, state.current_component);
}
