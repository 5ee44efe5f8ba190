// Names and file content put in a message for a person: on a terminal their control
// characters are shown as escapes instead of acting; anywhere else the bytes go as
// they are.
#pragma once

#include <string>
#include <string_view>

// True when fd is a terminal, where a control character would act.
bool shows_on_terminal(int fd);

// text with every byte that could act on a terminal written visibly: the C0 controls,
// DEL, the C1 controls (raw or as UTF-8) and bytes that are not UTF-8 as \xNN.
// Printable characters, UTF-8 ones included, stay as they are, so that text made
// visible once is not changed again.
std::string visible_text(std::string_view text);

// visible_text(text) with its line ends and tabs kept, for whole messages.
std::string visible_lines(std::string_view text);

// visible_text(text) where fd is a terminal, else text unchanged.
std::string text_for(int fd, std::string_view text);
