// Ending the program: every exit goes through here so the front end can leave the
// display and terminal as it found them.
#pragma once

[[noreturn]] void sys_exit(int code);

// Exit code of the break key.
inline constexpr int sys_break_exit_code = 130;
