// A small model of an xterm-like screen, fed the bytes a program sends: the cells,
// the cursor and pen, the colour entries set, the private modes and which bytes were
// queries, so the benchmarks can tell when a frame is complete and what it cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A colour as a cell holds it: the terminal's default, an entry of its table or 24-bit.
inline constexpr std::uint32_t screen_default_color = 0;
inline constexpr std::uint32_t screen_indexed = 0x01000000u;  // | entry
inline constexpr std::uint32_t screen_direct = 0x02000000u;   // | 0xRRGGBB

inline constexpr std::uint8_t screen_bold = 1, screen_underline = 2, screen_reverse = 4;

struct screen_cell {
    char32_t glyph = U' ';
    std::uint32_t fg = screen_default_color;
    std::uint32_t bg = screen_default_color;
    std::uint8_t attrs = 0;
    bool operator==(const screen_cell&) const = default;
};

// Whether the foreground of a cell can be seen (a space shows only its background).
bool screen_fg_shows(const screen_cell& c);
// Whether two cells look the same on the screen.
bool screen_same_look(const screen_cell& a, const screen_cell& b);

class screen_model {
public:
    screen_model(int rows = 25, int columns = 80);

    void feed(std::string_view bytes);
    // As a terminal window resized: what fits stays where it was.
    void resize(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const screen_cell& at(int row, int column) const { return cells_[row * columns_ + column]; }
    const std::vector<screen_cell>& cells() const { return cells_; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    bool wrap_pending() const { return wrap_pending_; }
    bool cursor_visible() const { return mode(25, true); }
    const screen_cell& pen() const { return pen_; }

    // A private mode (DECSET number) as last set, or its value at start.
    bool mode(int number, bool initial) const;
    const std::map<int, bool>& modes() const { return modes_; }
    // Entries set with OSC 4 and not reset since, as 0xRRGGBB.
    const std::map<int, std::uint32_t>& palette() const { return palette_; }
    // Every entry the program set at any time.
    const std::set<int>& entries_set() const { return entries_set_; }
    // 0xRRGGBB of a cell colour through the entries set, or the colour as it is.
    std::uint32_t resolve(std::uint32_t color) const;
    // Whether every cell looks the same in both, colours resolved through each one's entries.
    bool looks_like(const screen_model& other) const;
    // The text of a row, one character per column.
    std::string row_text(int row) const;

    std::size_t bytes() const { return bytes_; }
    // Bytes of colour queries (OSC 4 with "?") and device-attribute requests.
    std::size_t query_bytes() const { return query_bytes_; }
    // Bytes that were printed text or line controls rather than escape sequences.
    std::size_t text_bytes() const { return text_bytes_; }

private:
    void print(char32_t glyph);
    void control(unsigned char c);
    void csi(char final_byte);
    void osc();
    void sgr(const std::vector<int>& params);
    void erase_cells(int from, int to);  // [from, to) in cell order, with the pen's background
    void scroll_up(int lines);
    void set_color_list(const std::string& body, std::size_t sequence_bytes);

    int rows_, columns_;
    std::vector<screen_cell> cells_;
    int row_ = 0, column_ = 0;
    int saved_row_ = 0, saved_column_ = 0;
    int top_ = 0, bottom_;  // the scrolling region
    bool wrap_pending_ = false;
    screen_cell pen_;
    char32_t last_glyph_ = U' ';
    std::map<int, bool> modes_;
    std::map<int, std::uint32_t> palette_;
    std::set<int> entries_set_;

    enum class state { ground, escape, escape_intermediate, csi, osc, osc_escape, utf8 };
    state state_ = state::ground;
    std::string sequence_;  // parameters of the sequence being read
    std::size_t sequence_bytes_ = 0;
    char32_t utf8_code_ = 0;
    int utf8_left_ = 0;
    std::size_t bytes_ = 0, query_bytes_ = 0, text_bytes_ = 0;
};
