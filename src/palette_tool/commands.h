// The subcommands of tinctor-palette: one table, one small file each.
#pragma once

#include <span>

struct tool_command {
    const char* name;
    const char* synopsis;  // the operands and options after the name, for the usage lines
    const char* summary;   // one line for --help
    const char* options;   // the command's own options for --help, or nullptr
    // argv[0] is "tinctor-palette" (getopt's messages name the program) and argv[1]
    // the first argument after the command's name; options may stand anywhere.
    int (*run)(int argc, char** argv);
};

// Every subcommand, in the order --help lists them.
std::span<const tool_command> tool_commands();
const tool_command* command_named(const char* name);

int run_convert(int argc, char** argv);
int run_show(int argc, char** argv);
int run_swap(int argc, char** argv);
int run_copy(int argc, char** argv);
int run_reverse(int argc, char** argv);
int run_set(int argc, char** argv);
int run_install(int argc, char** argv);
int run_uninstall(int argc, char** argv);
int run_capture(int argc, char** argv);
int run_apply(int argc, char** argv);
int run_spread(int argc, char** argv);
int run_sort(int argc, char** argv);
int run_from_image(int argc, char** argv);
int run_preview(int argc, char** argv);
int run_check(int argc, char** argv);
int run_fix(int argc, char** argv);
