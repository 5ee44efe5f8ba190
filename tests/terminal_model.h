// A terminal emulator for tests: reads what the program sends the way one of a table of
// real terminals does, keeps their palette, both screens and the cursor, and answers as they do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct model_rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const model_rgb&) const = default;
};

using model_theme = std::array<model_rgb, 16>;
using model_palette = std::array<model_rgb, 256>;

// What a terminal does with ESC P ... ESC \ (a DCS) that holds another sequence.
enum class dcs_handling : std::uint8_t {
    swallow,         // ignored whole, to its ST
    ends_at_escape,  // the ESC inside ends it, and the sequence inside acts as sent alone
    to_outer,        // passed to the terminal outside (GNU screen), whose palette it shows
};

// One row of the table: what a terminal accepts and answers. The defaults are a
// terminal that takes everything; a row names where it differs.
struct terminal_traits {
    const char* name = "";
    const char* term = "xterm-256color";            // the TERM it sets
    std::array<const char*, 3> environment{};       // further "NAME=value" it sets; unused ones null
    const char* attributes_reply = "\033[?62;22c";  // its answer to DA1, null for none
    bool answers_colors = true;                     // answers OSC 4 queries
    bool answers_own_sets = false;                  // only for entries set in it, and without the index
    bool replies_in_bel = false;                    // ends replies with BEL (otherwise as the query ended)
    int osc4_pairs = 1 << 20;                       // index/colour pairs of one OSC 4 it reads (0: none)
    bool sets_colors = true;                        // applies the colours of those it reads
    bool drops_longer_osc4 = false;                 // more pairs than it reads drop the whole sequence
    std::size_t osc_limit = 0;                      // a longer OSC body drops the sequence (0: none)
    bool resets_colors = true;                      // takes OSC 104 with indexes
    bool resets_all = true;                         // takes OSC 104 without one
    bool direct_color = true;                       // 38;2 and 48;2 (otherwise the default colour)
    bool alternate_screen = true;                   // ?1049, ?1047, ?47
    bool back_color_erase = true;                   // erased cells take the pen's background
    bool linux_palette = false;                     // ESC ] P nrrggbb and ESC ] R, and no other OSC
    dcs_handling dcs = dcs_handling::swallow;
    const model_theme* theme = nullptr;  // ANSI 0-15 as it starts
    model_rgb default_foreground{}, default_background{};
};

extern const std::array<terminal_traits, 9> terminal_models;
// The row named name; throws if there is none.
const terminal_traits& terminal_model_named(std::string_view name);
// The 256 entries a terminal starts with: its theme, then the xterm cube and greys.
model_palette initial_palette(const terminal_traits& traits);
// Whether a program can change the terminal's ANSI 0-15 at all, by one means or another.
bool sets_ansi_colors(const terminal_traits& traits);

struct color_ref {
    enum class kind : std::uint8_t { default_color, indexed, direct };
    kind what = kind::default_color;
    std::uint8_t index = 0;
    model_rgb rgb{};
    bool operator==(const color_ref&) const = default;
};

struct model_cell {
    char32_t ch = U' ';
    color_ref fg, bg;
    bool reverse = false;
    bool operator==(const model_cell&) const = default;
};

class terminal_model {
public:
    explicit terminal_model(const terminal_traits& traits, int rows = 25, int columns = 80);

    void feed(std::string_view bytes);
    // What the terminal has answered since the last call.
    std::string take_answers();
    void resize(int rows, int columns);

    const terminal_traits& traits() const { return traits_; }
    const model_palette& palette() const { return palette_; }
    bool alternate_shown() const { return alternate_; }
    bool cursor_visible() const { return cursor_visible_; }
    int cursor_row() const { return row_; }  // from 0
    int cursor_column() const { return column_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // The shown screen, rows and columns from 0.
    const model_cell& cell(int row, int column) const;
    // The colours a cell shows now, its indexed references looked up in today's palette.
    model_rgb shown_foreground(int row, int column) const;
    model_rgb shown_background(int row, int column) const;
    // The colour of the cell's upper and lower half, as half blocks and spaces show them.
    model_rgb shown_top(int row, int column) const;
    model_rgb shown_bottom(int row, int column) const;
    // One row's characters in UTF-8, and its words (runs of characters between spaces).
    std::string row_text(int row) const;
    std::vector<std::string> row_words(int row) const;

private:
    enum class state : std::uint8_t {
        ground,
        escape,
        escape_skip,
        csi,
        osc,
        osc_escape,
        linux_osc,
        linux_set,
        text_string,
        text_string_escape
    };
    struct saved_cursor {
        int row = 0, column = 0;
        model_cell pen;
    };
    using screen = std::vector<model_cell>;

    void byte(std::uint8_t b);
    void control(std::uint8_t b);
    void escape_final(std::uint8_t b);
    void csi_final(std::uint8_t b);
    void osc_end(bool bel);
    void set_color_sequence(std::string_view body, bool bel, const terminal_traits& rules);
    void reset_color_sequence(std::string_view body, const terminal_traits& rules);
    void dcs_end();
    void select_graphic_rendition();
    void set_private_mode(int mode, bool on);
    void put(char32_t ch);
    void line_feed();
    void erase(int row, int from, int to);
    void clear_screen();
    screen& shown() { return alternate_ ? alternate_screen_ : normal_screen_; }
    const screen& shown() const { return alternate_ ? alternate_screen_ : normal_screen_; }
    model_rgb resolve(const color_ref& ref, bool foreground) const;
    model_cell blank() const;
    int parameter(std::size_t i, int fallback) const;

    const terminal_traits& traits_;
    int rows_, columns_;
    model_palette palette_;
    screen normal_screen_, alternate_screen_;
    bool alternate_ = false;
    bool cursor_visible_ = true;
    int row_ = 0, column_ = 0;
    bool wrap_pending_ = false;
    model_cell pen_;
    saved_cursor saved_;
    std::string answers_;
    std::array<bool, 256> set_here_{};  // entries an OSC 4 set, for answers_own_sets

    state state_ = state::ground;
    std::string sequence_;  // CSI parameters, or an OSC body (bounded)
    std::size_t osc_length_ = 0;
    char csi_prefix_ = 0;
    std::vector<int> parameters_;
    char32_t utf8_ = 0;
    int utf8_left_ = 0;
};
