// The editor's own forms (palette file, MSC and Turbo C headers) and raw six-bit DAC
// dumps: the formats that hold six-bit components as they are.
#include <algorithm>
#include <string>

#include "color/hex_digit.h"
#include "interchange/format_codecs.h"
#include "interchange/text_input.h"
#include "palette_files/palette_forms.h"
#include "palette_files/text_mode.h"

namespace {

byte_string from_buffer(const std::uint8_t* data, std::size_t length) { return {data, data + length}; }

// What one of the editor's own formatters writes for colors.
byte_string formatted(const palette& colors,
                      std::size_t (*format)(const packed_color colors[palette_form_colors],
                                            std::uint8_t* out)) {
    packed_color packed[palette_form_colors];
    for (int i = 0; i < palette_form_colors; ++i) packed[i] = packed_of(colors[i]);
    std::uint8_t out[palette_form_max_bytes];
    return from_buffer(out, format(packed, out));
}

// The stored offset of each data byte of a text-mode encoded file.
std::vector<long> stored_offsets(const byte_string& bytes) {
    std::vector<long> offsets;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == 0x0D && i + 1 < bytes.size() && bytes[i + 1] == 0x0A))
            offsets.push_back(static_cast<long>(i));
    return offsets;
}

// "#define COLOR_n value" lines: the value text of each n from 0 to 15, at its line.
struct header_values {
    std::string text[palette_form_colors];
    long line[palette_form_colors] = {};
};

// The lines of a header, through the text-mode decoding the editor writes them with.
header_values header_lines(const byte_string& bytes) {
    header_values values;
    bool seen[palette_form_colors] = {};
    byte_string decoded(bytes.size());
    decoded.resize(text_mode_decode(bytes.data(), bytes.size(), decoded.data()));
    for (const auto& [number, raw] : split_lines(text_of(decoded))) {
        std::string_view line = trim(raw);
        if (!line.starts_with("#define")) continue;
        line = trim(line.substr(7));
        if (!line.starts_with("COLOR_")) fail_at_line(number, "a macro that is not COLOR_0 to COLOR_15");
        line.remove_prefix(6);
        std::size_t digits = 0;
        while (digits < line.size() && digits < 3 && line[digits] >= '0' && line[digits] <= '9') ++digits;
        int index = -1;
        if (digits == 0 || !parse_decimal(line.substr(0, digits), index) || index >= palette_form_colors)
            fail_at_line(number, "a macro that is not COLOR_0 to COLOR_15");
        if (seen[index]) fail_at_line(number, "COLOR_" + std::to_string(index) + " defined twice");
        seen[index] = true;
        values.text[index] = std::string(trim(line.substr(digits)));
        values.line[index] = number;
    }
    for (int i = 0; i < palette_form_colors; ++i)
        if (!seen[i]) fail_in_file("no COLOR_" + std::to_string(i) + " macro");
    return values;
}

// A header's palette: levels_of(value, n, line, levels) gives the three components
// COLOR_n's value holds, or fails; each is then checked as six bits at the line.
template <class levels_reader>
palette read_header(const byte_string& bytes, reading_notes& notes, levels_reader levels_of) {
    const header_values values = header_lines(bytes);
    palette colors;
    for (int i = 0; i < palette_form_colors; ++i) {
        int levels[3];
        levels_of(std::string_view(values.text[i]), i, values.line[i], levels);
        const auto component = [&](int k) {
            return notes.six_bit(levels[k], bad_input::place::line, values.line[i]);
        };
        colors[i] = {component(0), component(1), component(2)};
    }
    return colors;
}

likeness recognise_header(const byte_string& bytes, bool msc) {
    const std::string_view text = text_of(bytes);
    const auto at = text.find("#define COLOR_0");
    if (at == std::string_view::npos) return likeness::no;
    const std::string_view rest = trim(text.substr(at + 15, 12));
    return rest.starts_with("0x") == msc ? likeness::sure : likeness::no;
}

}  // namespace

// The palette file: 16 records of red, green, blue and a byte the display ignores.

palette read_pal(const byte_string& bytes, reading_notes& notes) {
    packed_color packed[palette_form_colors];
    const std::size_t data_length = decode_palette_data(bytes.data(), bytes.size(), packed);
    if (data_length < palette_form_data_bytes)
        notes.warnings.push_back(
            "holds " + std::to_string(data_length) +
            " of 64 data bytes; the missing ones repeat the record before, as the editor loads it");
    const std::vector<long> offsets = stored_offsets(bytes);
    if (offsets.size() > palette_form_data_bytes)
        notes.warnings.push_back("the bytes after the 16 records are ignored");
    palette colors;
    for (int i = 0; i < palette_form_colors; ++i) {
        // A byte the file lacks is the one of the colour before, already checked.
        const dac_color before = i == 0 ? dac_color{} : colors[i - 1];
        std::uint8_t c[3] = {before.red, before.green, before.blue};
        for (int k = 0; k < 3; ++k) {
            const std::size_t at = 4 * static_cast<std::size_t>(i) + k;
            if (at < data_length)
                c[k] = notes.six_bit(static_cast<int>((packed[i] >> (8 * k)) & 0xFF), bad_input::place::byte,
                                     offsets[at]);
        }
        colors[i] = {c[0], c[1], c[2]};
    }
    return colors;
}

byte_string write_pal(const palette& colors, const terminal_extras&) {
    return formatted(colors, format_palette_records);
}

likeness recognise_pal(const byte_string& bytes) {
    if (bytes.size() < palette_form_data_bytes || bytes.size() > 2 * palette_form_data_bytes)
        return likeness::no;
    std::uint8_t data[2 * palette_form_data_bytes];
    if (text_mode_decode(bytes.data(), bytes.size(), data) != palette_form_data_bytes) return likeness::no;
    for (std::size_t i = 0; i < palette_form_data_bytes; ++i)
        if (i % 4 == 3 ? data[i] != 0 : data[i] > 64) return likeness::no;
    return likeness::sure;
}

// The MSC header: "#define COLOR_n 0x<packed_color>L".

palette read_msc(const byte_string& bytes, reading_notes& notes) {
    return read_header(bytes, notes, [](std::string_view v, int i, long line, int levels[3]) {
        if (v.ends_with('L') || v.ends_with('l')) v.remove_suffix(1);
        if (!(v.starts_with("0x") || v.starts_with("0X")) || v.size() < 3 || v.size() > 10)
            fail_at_line(line, "COLOR_" + std::to_string(i) + " is not a hexadecimal packed colour");
        unsigned long packed = 0;
        for (const char ch : v.substr(2)) {
            const int d = hex_digit_value(ch);
            if (d < 0)
                fail_at_line(line, "COLOR_" + std::to_string(i) + " is not a hexadecimal packed colour");
            packed = 16 * packed + static_cast<unsigned long>(d);
        }
        if (packed >> 24 != 0) fail_at_line(line, "COLOR_" + std::to_string(i) + " has bits above blue set");
        for (int k = 0; k < 3; ++k) levels[k] = static_cast<int>((packed >> (8 * k)) & 0xFF);
    });
}

byte_string write_msc(const palette& colors, const terminal_extras&) {
    return formatted(colors, format_msc_header);
}

likeness recognise_msc(const byte_string& bytes) { return recognise_header(bytes, true); }

// The Turbo C header: "#define COLOR_n\tred, green, blue" in decimal.

palette read_turboc(const byte_string& bytes, reading_notes& notes) {
    return read_header(bytes, notes, [](std::string_view v, int i, long line, int levels[3]) {
        if (!parse_decimal_list(v, 3, levels))
            fail_at_line(line, "COLOR_" + std::to_string(i) + " is not red, green, blue in decimal");
    });
}

byte_string write_turboc(const palette& colors, const terminal_extras&) {
    return formatted(colors, format_turbo_c_header);
}

likeness recognise_turboc(const byte_string& bytes) { return recognise_header(bytes, false); }

// Raw DAC dumps: red, green, blue of six bits, 16 colours or 256 of which the first 16 count.

namespace {
constexpr std::size_t dac_short_bytes = 3 * 16, dac_full_bytes = 3 * 256;
}

palette read_dac(const byte_string& bytes, reading_notes& notes) {
    if (bytes.size() != dac_short_bytes && bytes.size() != dac_full_bytes)
        fail_in_file("a DAC dump is 48 or 768 bytes, not " + std::to_string(bytes.size()));
    palette colors;
    for (int i = 0; i < palette_form_colors; ++i) {
        const auto component = [&](int k) {
            const long at = 3 * i + k;
            return notes.six_bit(bytes[static_cast<std::size_t>(at)], bad_input::place::byte, at);
        };
        colors[i] = {component(0), component(1), component(2)};
    }
    return colors;
}

byte_string write_dac(const palette& colors, const terminal_extras&) {
    byte_string out;
    for (const auto& c : colors) out.insert(out.end(), {c.red, c.green, c.blue});
    return out;
}

likeness recognise_dac(const byte_string& bytes) {
    if (bytes.size() != dac_short_bytes && bytes.size() != dac_full_bytes) return likeness::no;
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b <= 64; }) ? likeness::likely
                                                                                           : likeness::no;
}
