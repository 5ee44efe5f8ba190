// Writing an output file so that a failure never damages the file it replaces: the
// bytes go to a new file in the same directory, renamed over the name once complete.
#pragma once

#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <cstdint>

struct output_file {
    int fd = -1;
    char target[PATH_MAX] = {};     // the file that will hold the bytes
    char temporary[PATH_MAX] = {};  // where they are written first
    mode_t mode = 0;                // permission bits the finished file gets
    bool keep_owner = false;        // give the finished file the old one's owner and group
    uid_t owner = 0;
    gid_t group = 0;
};

// Makes the new file for name. Fails for an empty name, a directory that does not
// exist or cannot be written, an existing file that is not writable, and a name
// that exists but is not a regular file; nothing is created then.
bool output_open(output_file& file, const char* name);

// Writes the bytes, closes the new file and puts it in place of the target. On any
// failure the new file is removed and the target is left as it was.
bool output_commit(output_file& file, const std::uint8_t* data, std::size_t length);

// The system calls beneath, replaceable so a test can make any of them fail.
struct file_calls {
    int (*mkstemp)(char* path_template);
    ssize_t (*write)(int fd, const void* data, std::size_t length);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};
extern file_calls output_file_calls;
extern const file_calls system_file_calls;
