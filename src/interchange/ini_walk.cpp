// The walk of an INI-like file's lines.
#include "interchange/ini_walk.h"

bool split_pair(std::string_view line, char separator, std::string_view& key, std::string_view& value) {
    const auto at = line.find(separator);
    if (at == std::string_view::npos) return false;
    key = trim(line.substr(0, at));
    value = trim(line.substr(at + 1));
    return true;
}

std::string_view key_file_line(std::string_view raw) {
    const std::string_view line = trim(raw);
    return line.starts_with('#') || line.starts_with(';') ? std::string_view{} : line;
}

bool section_of(std::string_view line, std::string& section) {
    if (!line.starts_with('[') || !line.ends_with(']')) return false;
    section = std::string(trim(line.substr(1, line.size() - 2)));
    return true;
}
