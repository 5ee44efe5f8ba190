// The walk of an INI-like file's "[section]" and "key = value" lines, shared by the
// formats written that way.
#pragma once

#include <string>
#include <string_view>

#include "interchange/text_input.h"

// "key = value" or "key: value": the key and the value, trimmed; false if there is no separator.
bool split_pair(std::string_view line, char separator, std::string_view& key, std::string_view& value);

// A line of a key file (Qt's and GLib's), trimmed; empty where the whole line is a
// comment, which starts with # or ;.
std::string_view key_file_line(std::string_view raw);

// The name of a "[section]" line, or false.
bool section_of(std::string_view line, std::string& section);

// One "key = value" line, with the [section] it stands in.
struct ini_entry {
    std::string_view section, key, value;
    std::string_view text;  // the whole line, without its comment
    long line;
};

// Calls each(entry) for every pair; uncommented gives a line without its comment, and
// a line that is neither a section nor a pair fails with expected.
template <class entry_reader>
void for_each_entry(const byte_string& bytes, std::string_view (*uncommented)(std::string_view),
                    const char* expected, entry_reader each) {
    std::string section;
    for (const auto& [number, raw] : split_lines(text_of(bytes))) {
        const std::string_view line = uncommented(raw);
        if (line.empty() || section_of(line, section)) continue;
        std::string_view key, value;
        if (!split_pair(line, '=', key, value)) fail_at_line(number, expected);
        each(ini_entry{section, key, value, line, number});
    }
}
