// The scripted front end: keys from a script, and at exit a dump of what a user
// could have observed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct script_settings {
    std::vector<int> keys;  // key codes in the order they are read
    std::string dump_dir;   // empty: no dump
    bool has_mode_19 = true;
};

// Sets up the front end before the program's entry routine runs. Text-mode
// registers given in settings are loaded through script_preset_register.
void script_start(const script_settings& settings);
void script_preset_register(int index, int red, int green, int blue);
// Adds key codes to those still to be read.
void script_push_keys(const std::vector<int>& codes);
// How many key codes are still to be read.
std::size_t script_keys_left();
// What the program has printed to standard output so far.
const std::string& script_stdout();
