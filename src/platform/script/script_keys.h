// Key text of the scripted front end: characters as typed and <name> for other keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends the key codes of text to codes. Returns an empty string, or a message
// naming the first thing it could not read.
std::string script_parse_keys(std::string_view text, std::vector<int>& codes);
