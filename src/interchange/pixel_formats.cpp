// Pixel-art and retro palettes of eight-bit colours in register order: GIMP, JASC,
// Lospec hex, Paint.NET, Adobe colour tables and RIFF palettes.
#include <string>

#include "interchange/format_codecs.h"
#include "interchange/text_input.h"

namespace {

// Collects the colours of a list format: the first 16 count, the rest are noted.
struct color_list {
    palette colors;
    int count = 0;
    void add(const dac_color& c) {
        if (count < color_text_registers) colors[static_cast<std::size_t>(count)] = c;
        ++count;
    }
    palette finish(reading_notes& notes) const {
        if (count < color_text_registers)
            fail_in_file("holds " + std::to_string(count) + " colours; a palette needs 16");
        if (count > color_text_registers)
            notes.warnings.push_back("holds " + std::to_string(count) + " colours; the first 16 are taken");
        return colors;
    }
};

// Three decimal levels of 0 to 255 separated by spaces, then anything (a name).
dac_color decimal_triple_at(std::string_view text, long line, reading_notes& notes) {
    int c[3];
    for (int k = 0; k < 3; ++k) {
        text = trim(text);
        std::size_t end = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (!parse_decimal(text.substr(0, end), c[k]))
            fail_at_line(line, "'" + std::string(text) + "' is not red, green and blue from 0 to 255");
        if (c[k] > 255) fail_at_line(line, "level " + std::to_string(c[k]) + " is outside 0 to 255");
        text = text.substr(end);
    }
    return notes.from_8_bits(c[0], c[1], c[2]);
}

unsigned read_le(const byte_string& b, std::size_t at, int n) {
    unsigned v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

void put_le(byte_string& b, unsigned v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// GIMP palette.

palette read_gpl(const byte_string& bytes, reading_notes& notes) {
    const auto lines = split_lines(text_of(bytes));
    if (lines.empty() || trim(lines[0].text) != "GIMP Palette")
        fail_at_line(1, "does not begin 'GIMP Palette'");
    color_list list;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view t = trim(lines[i].text);
        if (t.empty() || t.starts_with('#') || starts_with_word(t, "Name:") ||
            starts_with_word(t, "Columns:"))
            continue;
        list.add(decimal_triple_at(t, lines[i].number, notes));
    }
    return list.finish(notes);
}

byte_string write_gpl(const palette& colors, const terminal_extras&) {
    std::string text = "GIMP Palette\nName: tinctor\nColumns: 8\n#\n";
    for (int i = 0; i < color_text_registers; ++i)
        text += printf_8_bits("%3d %3d %3d", colors[i]) + "\tregister " + std::to_string(i) + "\n";
    return bytes_of(text);
}

likeness recognise_gpl(const byte_string& bytes) {
    return text_of(bytes).starts_with("GIMP Palette") ? likeness::sure : likeness::no;
}

// JASC-PAL: a header, a version, a count, then one colour a line, with CR LF.

palette read_jasc(const byte_string& bytes, reading_notes& notes) {
    const auto lines = split_lines(text_of(bytes));
    if (lines.empty() || trim(lines[0].text) != "JASC-PAL") fail_at_line(1, "does not begin 'JASC-PAL'");
    if (lines.size() < 2 || trim(lines[1].text) != "0100") fail_at_line(2, "version is not 0100");
    int count = 0;
    if (lines.size() < 3 || !parse_decimal(lines[2].text, count)) fail_at_line(3, "no colour count");
    color_list list;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        if (trim(lines[i].text).empty()) continue;
        if (list.count == count)
            fail_at_line(lines[i].number, "more colours than the count " + std::to_string(count));
        list.add(decimal_triple_at(lines[i].text, lines[i].number, notes));
    }
    if (list.count != count)
        fail_in_file("the count is " + std::to_string(count) + " but " + std::to_string(list.count) +
                     " colours follow");
    return list.finish(notes);
}

byte_string write_jasc(const palette& colors, const terminal_extras&) {
    std::string text = "JASC-PAL\r\n0100\r\n16\r\n";
    for (const auto& c : colors) text += printf_8_bits("%d %d %d\r\n", c);
    return bytes_of(text);
}

likeness recognise_jasc(const byte_string& bytes) {
    return text_of(bytes).starts_with("JASC-PAL") ? likeness::sure : likeness::no;
}

// Lospec hex: one rrggbb a line.

palette read_hex(const byte_string& bytes, reading_notes& notes) {
    color_list list;
    for (const auto& [number, text] : split_lines(text_of(bytes)))
        if (!trim(text).empty()) list.add(hex_color_at(text, number, notes));
    return list.finish(notes);
}

byte_string write_hex(const palette& colors, const terminal_extras&) {
    std::string text;
    for (const auto& c : colors) text += hex_8_bits(c).substr(1) + "\n";
    return bytes_of(text);
}

likeness recognise_hex(const byte_string& bytes) {
    int count = 0, rgb[3];
    try {
        for (const auto& line : split_lines(text_of(bytes))) {
            const std::string_view t = trim(line.text);
            if (t.empty()) continue;
            if (t.size() != 6 || !parse_hex_color(t, rgb)) return likeness::no;
            ++count;
        }
    } catch (const bad_input&) {
        return likeness::no;
    }
    return count > 0 ? likeness::likely : likeness::no;
}

// Paint.NET: comments after semicolons, colours as aarrggbb.

palette read_paintnet(const byte_string& bytes, reading_notes& notes) {
    color_list list;
    for (const auto& [number, text] : split_lines(text_of(bytes))) {
        std::string_view t = trim(text);
        if (t.empty() || t.starts_with(';')) continue;
        if (t.size() == 8) t.remove_prefix(2);  // the alpha channel, which a palette register lacks
        list.add(hex_color_at(t, number, notes));
    }
    return list.finish(notes);
}

byte_string write_paintnet(const palette& colors, const terminal_extras&) {
    std::string text =
        "; paint.net Palette File\n; Lines that start with a semicolon are comments\n"
        "; Colors are written as 8-digit hexadecimal numbers: aarrggbb\n";
    for (const auto& c : colors) text += printf_8_bits("FF%02X%02X%02X\n", c);
    return bytes_of(text);
}

likeness recognise_paintnet(const byte_string& bytes) {
    const std::string_view text = text_of(bytes);
    if (text.starts_with("; paint.net") || text.starts_with(";paint.net")) return likeness::sure;
    return likeness::no;
}

// Adobe colour table: 256 colours of three bytes, then optionally a count and the
// transparent index, both 16-bit big-endian.

namespace {
constexpr std::size_t act_table_bytes = 768, act_full_bytes = 772;
}

palette read_act(const byte_string& bytes, reading_notes& notes) {
    if (bytes.size() != act_table_bytes && bytes.size() != act_full_bytes)
        fail_in_file("a colour table is 768 or 772 bytes, not " + std::to_string(bytes.size()));
    if (bytes.size() == act_full_bytes) {
        const unsigned count = static_cast<unsigned>(bytes[768] << 8 | bytes[769]);
        if (count < 16 && count != 0)
            fail_at_byte(768, "holds " + std::to_string(count) + " colours; a palette needs 16");
    }
    palette colors;
    for (std::size_t i = 0; i < color_text_registers; ++i)
        colors[i] = notes.from_8_bits(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
    return colors;
}

byte_string write_act(const palette& colors, const terminal_extras&) {
    byte_string out(act_table_bytes, 0);
    for (std::size_t i = 0; i < color_text_registers; ++i)
        for (int k = 0; k < 3; ++k)
            out[3 * i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(level_8_bits(colors[i], k));
    out.insert(out.end(), {0x00, 0x10, 0xFF, 0xFF});  // 16 colours, none transparent
    return out;
}

likeness recognise_act(const byte_string& bytes) {
    return bytes.size() == act_table_bytes || bytes.size() == act_full_bytes ? likeness::weak : likeness::no;
}

// RIFF palette: "RIFF", size, "PAL ", then a "data" chunk of version 0x0300, a
// count and four bytes a colour (red, green, blue, flags).

palette read_riff(const byte_string& bytes, reading_notes& notes) {
    if (recognise_riff(bytes) != likeness::sure) fail_at_byte(0, "does not begin with a RIFF PAL header");
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned size = read_le(bytes, at + 4, 4);
        if (size > bytes.size() - at - 8)
            fail_at_byte(static_cast<long>(at), "a chunk runs past the end of the file");
        if (text_of(bytes).substr(at, 4) == "data") {
            if (size < 4) fail_at_byte(static_cast<long>(at), "the data chunk is too short for its header");
            const unsigned version = read_le(bytes, at + 8, 2), count = read_le(bytes, at + 10, 2);
            if (version != 0x0300) fail_at_byte(static_cast<long>(at + 8), "palette version is not 0x0300");
            if (4 + 4 * static_cast<std::size_t>(count) > size)
                fail_at_byte(static_cast<long>(at + 10), "the count is larger than the data chunk");
            if (count < 16)
                fail_at_byte(static_cast<long>(at + 10),
                             "holds " + std::to_string(count) + " colours; a palette needs 16");
            if (count > 16)
                notes.warnings.push_back("holds " + std::to_string(count) +
                                         " colours; the first 16 are taken");
            palette colors;
            for (std::size_t i = 0; i < color_text_registers; ++i) {
                const std::size_t c = at + 12 + 4 * i;
                colors[i] = notes.from_8_bits(bytes[c], bytes[c + 1], bytes[c + 2]);
            }
            return colors;
        }
        at += 8 + size + (size & 1);
    }
    fail_in_file("no data chunk");
}

byte_string write_riff(const palette& colors, const terminal_extras&) {
    byte_string out = bytes_of("RIFF");
    put_le(out, 4 + 8 + 4 + 4 * color_text_registers, 4);
    const byte_string tags = bytes_of("PAL data");
    out.insert(out.end(), tags.begin(), tags.end());
    put_le(out, 4 + 4 * color_text_registers, 4);
    put_le(out, 0x0300, 2);
    put_le(out, color_text_registers, 2);
    for (const auto& c : colors)
        out.insert(out.end(), {static_cast<std::uint8_t>(level_8_bits(c, 0)),
                               static_cast<std::uint8_t>(level_8_bits(c, 1)),
                               static_cast<std::uint8_t>(level_8_bits(c, 2)), 0});
    return out;
}

likeness recognise_riff(const byte_string& bytes) {
    const std::string_view text = text_of(bytes);
    return text.size() >= 12 && text.starts_with("RIFF") && text.substr(8, 4) == "PAL " ? likeness::sure
                                                                                        : likeness::no;
}
