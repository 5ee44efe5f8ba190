// Pictures named on tinctor-palette's command line, read or refused with a message.
#pragma once

#include <string>

#include "picture/picture_file.h"

// The picture in path ("-" for standard input); exits with 1 and a message when it
// cannot be read or decoded.
picture load_picture(const std::string& path);
