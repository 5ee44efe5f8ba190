// The words shell completion offers, asked of tinctor-palette itself by the bash,
// zsh and fish scripts in completions/: its commands from the command table, each
// command's options from its help text, and the format names from the format table.
#pragma once

#include <string_view>

// Prints one tab-separated row a line for what names:
//   "commands"         NAME  SUMMARY
//   "options"          OPTION  ARGUMENT  DESCRIPTION  (the program's own options)
//   "options COMMAND"  the same for COMMAND's options, --help among them
//   "values ARGUMENT [COMMAND]"  WORD  DESCRIPTION, the words an option's ARGUMENT
//                      takes (FORMAT: the format names, TERMINAL: the terminals of
//                      install, REG: 0 to 15, and the words COMMAND's table gives for
//                      its ARGUMENT); none when it takes any text or a file
// ARGUMENT is empty for an option that takes none. False for an unknown kind or command.
bool print_completion(std::string_view what, const char* operand, const char* command,
                      const char* program_options);
